#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

Q_LOGGING_CATEGORY(waylandLog, "quillon.wayland")

}  // namespace quillon::wayland
