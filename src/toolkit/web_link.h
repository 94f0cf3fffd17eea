#pragma once

#include <QString>

class QWidget;

namespace quillon {

// Opens a web page in the desktop's browser (ShellExecuteW with "open"); anything that is not a
// web address is ignored, so a page address can never start a program. The result is not used.
void openWebPage(QWidget* owner, const QString& address);

}  // namespace quillon
