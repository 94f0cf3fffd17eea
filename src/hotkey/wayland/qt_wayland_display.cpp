/*
 * Finds the Wayland connection Qt draws through and waits on it until the compositor has answered
 * a sync. The connection belongs to Qt; only the event queue for the wait is created and destroyed
 * here.
 */
#include "hotkey/wayland/qt_wayland_display.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

wl_display* qtWaylandDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

bool desktopHandledOurRequests() {
    wl_display* display = qtWaylandDisplay();
    if (display == nullptr)
        return false;
    // A queue of our own: Qt's thread keeps reading its own events meanwhile.
    wl_event_queue* queue = wl_display_create_queue(display);
    // Blocks without a time limit; a negative result means the connection failed.
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
    wl_event_queue_destroy(queue);
    if (!answered)
        qCWarning(waylandLog) << "the desktop did not answer a sync on Qt's connection";
    return answered;
}

}  // namespace quillon::wayland
