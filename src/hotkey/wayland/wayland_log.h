/*
 * Declares the logging category that the Wayland sources share.
 */
#pragma once

#include <QLoggingCategory>

namespace quillon::wayland {

Q_DECLARE_LOGGING_CATEGORY(waylandLog)

}  // namespace quillon::wayland
