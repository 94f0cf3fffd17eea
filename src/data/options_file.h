#pragma once

#include <QString>

#include "data/options_record.h"

namespace quillon {

// A settings file <-> a record (opt_lesen and opt_speichern use them on Quillon.kfg and Options).
// Reading fills the record from the file's first 297 bytes. A missing file, one that cannot be
// opened or a short one is written back from the record; when that fails, a log line says so
// (the record holds nothing the file lost). A write-protected file is read but never replaced.
// Anything at path that is no plain file (a folder, a device, a named pipe, a link to one) is
// neither read nor written: the record stays as it was and IoError names the path.
void readOptionsFile(const QString& path, TOptRecord& record);
// Replaces the file as a whole; on a failure the old file stays as it was and IoError (German,
// with the path and the reason) is thrown.
void writeOptionsFile(const QString& path, const TOptRecord& record);

}  // namespace quillon
