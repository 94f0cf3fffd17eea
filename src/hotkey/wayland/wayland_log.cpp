#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

// Debug lines (how a text was paced) only on request: QT_LOGGING_RULES="quillon.wayland.debug=true".
Q_LOGGING_CATEGORY(waylandLog, "quillon.wayland", QtInfoMsg)

}  // namespace quillon::wayland
