/*
 * Walks a menu tree from top to bottom, with a fresh set of used keys for each level.
 */
#include "shell/access_keys.h"

#include <QAction>
#include <QMenu>
#include <QSet>

namespace quillon {

void assignAccessKeys(const QList<QAction*>& level) {
    QSet<QChar> used;
    for (QAction* action : level) {
        if (action->isSeparator())
            continue;
        QString caption = action->text();
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar key = caption[i].toLower();
            if (caption[i].isLetterOrNumber() && !used.contains(key)) {
                used.insert(key);
                // After "Open" has taken o, "Options" becomes "O&ptions"; a caption with no free
                // character stays unchanged.
                caption.insert(i, QLatin1Char('&'));
                action->setText(caption);
                break;
            }
        }
        if (QMenu* submenu = action->menu())
            assignAccessKeys(submenu->actions());
    }
}

}  // namespace quillon
