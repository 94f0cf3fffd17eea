#pragma once

#include <QLoggingCategory>

namespace quillon {

// Everything the X11 layer could not do and went on without: switch on with
// QT_LOGGING_RULES="quillon.x11=true" (warnings are on by default).
Q_DECLARE_LOGGING_CATEGORY(lcX11)

}  // namespace quillon
