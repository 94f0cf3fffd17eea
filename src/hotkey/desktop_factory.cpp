/*
 * Supplies the program's desktop layer: a NullDesktop that is handed Qt's platform name.
 */
#include "hotkey/desktop_factory.h"

#include <QGuiApplication>

#include "hotkey/null_desktop.h"

namespace quillon {

std::unique_ptr<DesktopServices> createPlatformDesktop() {
    return std::make_unique<NullDesktop>(QGuiApplication::platformName());
}

}  // namespace quillon
