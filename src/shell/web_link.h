#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace quillon {

// An http or https address with a host: the only addresses the program hands to the browser.
bool isWebAddress(const QUrl& url);

// Opens a web page in the desktop's browser (ShellExecuteW with "open"); anything that is not a
// web address is ignored, so a page address can never start a program. The result is not used.
void openWebPage(QWidget* owner, const QString& address);

}  // namespace quillon
