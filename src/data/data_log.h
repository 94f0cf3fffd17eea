#pragma once

#include <QLoggingCategory>

namespace quillon {

// What the data layer leaves unsaid to the user because nothing of theirs is lost.
Q_DECLARE_LOGGING_CATEGORY(lcData)

}  // namespace quillon
