#pragma once

#include <QString>

#include "data/options_record.h"

namespace quillon {

// A settings file <-> a record (opt_lesen and opt_speichern use them on Quillon.kfg and Options).
// Reading fills the record from the file's first 297 bytes. A missing file (a folder of that
// name counts as none), one that cannot be opened or a short one is written back from the
// record; a write-protected file is read but never replaced.
void readOptionsFile(const QString& path, TOptRecord& record);
// Replaces the file as a whole; on a failure the old file stays as it was.
void writeOptionsFile(const QString& path, const TOptRecord& record);

}  // namespace quillon
