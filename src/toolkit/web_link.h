#pragma once

#include <QString>

namespace quillon {

// Opens a web page in the desktop's browser; anything that is not an http or https address is
// ignored, so a page address can never start a program. The result is not used.
void openWebPage(const QString& address);

}  // namespace quillon
