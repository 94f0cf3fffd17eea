#include "shell/desktop_factory.h"

#include <QGuiApplication>

#include "desktop/null_desktop.h"
#include "hotkey/win32/win32_desktop.h"

namespace quillon {

std::unique_ptr<Desktop> createPlatformDesktop() {
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return std::make_unique<Win32Desktop>();
    return std::make_unique<NullDesktop>(QGuiApplication::platformName());
}

}  // namespace quillon
