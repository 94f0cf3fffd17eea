#include "shell/desktop_factory.h"

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#endif
#include <QGuiApplication>

#include "desktop/null_desktop.h"
#include "hotkey/x11/x11_desktop.h"
#include "toolkit/program_values.h"

#if defined(Q_OS_LINUX)
#include "hotkey/wayland/menu_entry.h"
#include "hotkey/wayland/wayland_desktop.h"
#endif

namespace quillon {

bool chooseWindowSystem() {
#if defined(Q_OS_LINUX)
    // Qt 6.4 prefers Wayland in a Wayland session, but not on GNOME, where it stays with X11
    // (XWayland) and Quillon could type only into X11 programs. The list falls back to X11 when
    // Qt's Wayland plugin is missing or fails; a desktop that runs only XWayland sets no
    // WAYLAND_DISPLAY and stays on X11.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return qputenv("QT_QPA_PLATFORM", "wayland;xcb");
#endif
    return false;
}

void makeKnownToDesktop(const QString& appId) {
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("wayland")))
        wayland::ensureOwnMenuEntry(appId);
#else
    Q_UNUSED(appId);
#endif
}

// X11 window managers and Wayland desktops decide by themselves whom they let to the front.
void letRunningQuillonTakeTheFront() {}

std::unique_ptr<Desktop> createPlatformDesktop([[maybe_unused]] StartRequests& laterStarts) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return std::make_unique<X11Desktop>();
#if defined(Q_OS_LINUX)
    if (platform == QLatin1String("wayland"))
        return wayland::createWaylandDesktop(QDBusConnection::sessionBus(), AppDir,
                                            QGuiApplication::desktopFileName(), laterStarts);
#endif
    return std::make_unique<NullDesktop>(platform);
}

}  // namespace quillon
