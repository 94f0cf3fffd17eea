/*
 * Parses the address strictly, so malformed text is not repaired, and passes it to the desktop's
 * launcher if isWebAddress accepts it.
 */
#include "toolkit/web_link.h"

#include <QUrl>

#include "desktop/desktop.h"

namespace quillon {

void openWebPage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebAddress(url))
        return;
    desktop().launcher().openWebPage(url);
}

}  // namespace quillon
