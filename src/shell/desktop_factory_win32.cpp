#include "shell/desktop_factory.h"

#include <QGuiApplication>

#include "desktop/null_desktop.h"
#include "hotkey/win32/win32_desktop.h"
#include "hotkey/win32/window_control.h"

namespace quillon {

// Qt's own window system is the only one.
bool chooseWindowSystem() {
    return false;
}

// Windows knows a program without a menu entry.
void makeKnownToDesktop(const QString&) {}

void letRunningQuillonTakeTheFront() {
    win32::WindowControl::letOtherProgramsTakeTheFront();
}

// Windows lets the program reserve its hotkey: later starts ask for nothing but the main window.
std::unique_ptr<Desktop> createPlatformDesktop(StartRequests&) {
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return std::make_unique<Win32Desktop>();
    return std::make_unique<NullDesktop>(QGuiApplication::platformName());
}

}  // namespace quillon
