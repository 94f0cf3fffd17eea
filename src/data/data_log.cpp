/*
 * Holds the one definition behind the category that data_log.h declares.
 */
#include "data/data_log.h"

namespace quillon {

Q_LOGGING_CATEGORY(lcData, "quillon.data")

}  // namespace quillon
