#include "shell/desktop_factory.h"

#include <QGuiApplication>

#include "desktop/null_desktop.h"

namespace quillon {

std::unique_ptr<Desktop> createPlatformDesktop() {
    return std::make_unique<NullDesktop>(QGuiApplication::platformName());
}

}  // namespace quillon
