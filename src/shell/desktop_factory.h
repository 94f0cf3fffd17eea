#pragma once

#include <memory>

#include "desktop/desktop_services.h"

namespace quillon {

// The desktop layer for the window system the application runs on.
std::unique_ptr<DesktopServices> createPlatformDesktop();

}  // namespace quillon
