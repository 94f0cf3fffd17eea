/*
 * Defines the logging category that the header only declares.
 */
#include "hotkey/hotkey_log.h"

namespace quillon {

Q_LOGGING_CATEGORY(lcHotkey, watched::kHotkeyCategory)

}  // namespace quillon
