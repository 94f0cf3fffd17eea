/*
 * Lets an address reach the desktop's browser only after a strict parse and a check of scheme and
 * host.
 */
#include "shell/web_link.h"

#include "hotkey/desktop_services.h"

namespace quillon {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void openWebPage(QWidget* owner, const QString& address) {
    // StrictMode makes a malformed address invalid instead of repairing it.
    if (!isWebAddress(QUrl(address, QUrl::StrictMode)))
        return;
    desktop().ShellExecuteW(owner, QStringLiteral("open"), address, QString(), QString(), SW_SHOWNORMAL);
}

}  // namespace quillon
