#pragma once

#include <QString>

#include "data/options_record.h"

namespace quillon {

// Quillon.kfg beside the program <-> Options. Neither reports anything nor throws.
void opt_lesen();
void opt_speichern();

// The same on any file and record, for the two above and for tests.
void readOptionsFile(const QString& path, TOptRecord& record);
void writeOptionsFile(const QString& path, const TOptRecord& record);

}  // namespace quillon
