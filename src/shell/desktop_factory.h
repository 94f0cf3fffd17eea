#pragma once

#include <memory>

#include "desktop/desktop.h"

namespace quillon {

// The desktop layer for the window system the application runs on.
std::unique_ptr<Desktop> createPlatformDesktop();

}  // namespace quillon
