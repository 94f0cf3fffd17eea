#include "shell/desktop_factory.h"

#include <QGuiApplication>

#include "desktop/null_desktop.h"
#include "hotkey/x11/x11_desktop.h"

namespace quillon {

std::unique_ptr<Desktop> createPlatformDesktop() {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<X11Desktop>();
    return std::make_unique<NullDesktop>(QGuiApplication::platformName());
}

}  // namespace quillon
