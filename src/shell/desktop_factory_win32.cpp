#include "shell/desktop_factory.h"

#include <QGuiApplication>

#include "desktop/null_desktop.h"
#include "hotkey/win32/win32_desktop.h"

namespace quillon {

// Windows lets the program reserve its hotkey, so no second start has a picker request to hand
// over, and Qt's own window system is the only one.
bool handPickerRequestToRunningQuillon(int, char**) {
    return false;
}

bool chooseWindowSystem() {
    return false;
}

std::unique_ptr<Desktop> createPlatformDesktop() {
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return std::make_unique<Win32Desktop>();
    return std::make_unique<NullDesktop>(QGuiApplication::platformName());
}

}  // namespace quillon
