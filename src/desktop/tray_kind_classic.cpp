#include "desktop/tray_kind.h"

namespace quillon {

// The Windows notification area reports a click, then a double click: always the classic kind.
TrayKind sessionTrayKind() {
    return TrayKind::Classic;
}

}  // namespace quillon
