/*
 * Defines the logging category lcHotkey under the name quillon.hotkey.
 */
#include "hotkey/hotkey_log.h"

namespace quillon {

Q_LOGGING_CATEGORY(lcHotkey, "quillon.hotkey")

}  // namespace quillon
