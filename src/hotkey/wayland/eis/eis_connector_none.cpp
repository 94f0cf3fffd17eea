#include "hotkey/wayland/eis_keys.h"

namespace quillon::wayland {

// Built without libei (Debian 12 has none): keys go through the portal's key calls.
EisConnector eisConnectorOfBuild() {
    return {};
}

}  // namespace quillon::wayland
