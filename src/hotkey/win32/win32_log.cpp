/*
 * Defines the logging category that the Win32 sources write to.
 */
#include "hotkey/win32/win32_log.h"

namespace quillon {

Q_LOGGING_CATEGORY(lcWin32, "quillon.win32")

}  // namespace quillon
