#pragma once

#include <QLoggingCategory>

// The lines others wait for are written with the phrases declared there.
#include "desktop/watched_log_lines.h"

namespace quillon {

// What the picker and the hotkey handling decided not to do, and why: switch on with
// QT_LOGGING_RULES="quillon.hotkey=true" (warnings are on by default).
Q_DECLARE_LOGGING_CATEGORY(lcHotkey)

}  // namespace quillon
