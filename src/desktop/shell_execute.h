#pragma once

#include <QString>
#include <QUrl>

namespace quillon {

// An http or https address with a host: the only addresses the program hands to the browser.
bool isWebAddress(const QUrl& url);

// What ShellExecuteW does on every desktop of ours. `file` is either a web address (http or
// https: handed to the desktop's browser) or a program, which is started without waiting for it,
// in `directory`. A program named without a folder is looked for in `directory` only, never on
// the search path. Returns above 32 when the program started or the page was handed over; else
// the Windows error code: 2 file missing, 3 folder missing, 5 no permission, 8 the system could
// not start it, 11 not a program, 31 nothing to open it with (an unknown verb or address kind).
int shellExecute(const QString& verb, const QString& file, const QString& parameters, const QString& directory);

}  // namespace quillon
