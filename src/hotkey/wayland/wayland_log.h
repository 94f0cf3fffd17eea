#pragma once

#include <QLoggingCategory>

// The lines others wait for are written with the phrases declared there.
#include "desktop/watched_log_lines.h"

namespace quillon::wayland {

Q_DECLARE_LOGGING_CATEGORY(waylandLog)

}  // namespace quillon::wayland
