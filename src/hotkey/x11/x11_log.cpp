/*
 * Holds the one definition of the category the header declares.
 */
#include "hotkey/x11/x11_log.h"

namespace quillon {

Q_LOGGING_CATEGORY(lcX11, "quillon.x11")

}  // namespace quillon
