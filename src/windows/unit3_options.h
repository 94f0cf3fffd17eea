#pragma once

#include <QString>

namespace quillon {

// Quillon.kfg beside the program -> Options; throws nothing. Something there that is no plain
// file (a device, a named pipe, a folder, a link to one) is neither read nor written over:
// Options stay as they are, a log line names it, and the German text that tells the user is
// returned. Empty when the settings were read or the file was made anew.
QString opt_lesen();
// Options -> Quillon.kfg; throws IoError (German, with the path and the reason) when they
// cannot be saved, so that the user hears of it: the file stays as it was.
void opt_speichern();

}  // namespace quillon
