#pragma once

#include <QLoggingCategory>

namespace quillon {

// Every Windows call of the layer that failed, and what was done instead: switch on with
// QT_LOGGING_RULES="quillon.win32=true" (warnings are on by default).
Q_DECLARE_LOGGING_CATEGORY(lcWin32)

}  // namespace quillon
