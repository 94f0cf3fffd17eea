#include "shell/desktop_factory.h"

#include <QCoreApplication>
#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#endif
#include <QGuiApplication>
#include <cstring>

#include "desktop/null_desktop.h"
#include "hotkey/x11/x11_desktop.h"
#include "toolkit/program_values.h"

#if defined(Q_OS_LINUX)
#include "hotkey/wayland/picker_request.h"
#include "hotkey/wayland/wayland_desktop.h"
#endif

namespace quillon {

bool handPickerRequestToRunningQuillon(int argc, char** argv) {
#if defined(Q_OS_LINUX)
    bool asked = false;
    for (int i = 1; i < argc; ++i)
        asked = asked || std::strcmp(argv[i], "--picker") == 0;
    if (!asked)
        return false;
    // Only for the program's folder: no window system is needed to hand the request over.
    int coreArgc = 1;
    QCoreApplication core(coreArgc, argv);
    return wayland::PickerRequests::handToRunningInstance(
            wayland::PickerRequests::socketNameFor(QCoreApplication::applicationDirPath()));
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return false;
#endif
}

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

std::unique_ptr<Desktop> createPlatformDesktop() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return std::make_unique<X11Desktop>();
#if defined(Q_OS_LINUX)
    if (platform == QLatin1String("wayland"))
        return wayland::createWaylandDesktop(QDBusConnection::sessionBus(), AppDir,
                                            QGuiApplication::desktopFileName());
#endif
    return std::make_unique<NullDesktop>(platform);
}

}  // namespace quillon
