#include "toolkit/web_link.h"

#include <QUrl>

#include "desktop/desktop_services.h"
#include "desktop/shell_execute.h"

namespace quillon {

void openWebPage(QWidget* owner, const QString& address) {
    if (!isWebAddress(QUrl(address, QUrl::StrictMode)))
        return;
    desktop().ShellExecuteW(owner, QStringLiteral("open"), address, QString(), QString(), SW_SHOWNORMAL);
}

}  // namespace quillon
