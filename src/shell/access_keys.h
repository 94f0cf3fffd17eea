#pragma once

#include <QList>

class QAction;

namespace quillon {

// Gives every entry of a menu level an access key of its own, as the user knows them from
// other programs: the first letter or digit of the caption that no earlier entry of the same
// level uses. The visible caption stays as it is; submenus get their own keys.
void assignAccessKeys(const QList<QAction*>& level);

}  // namespace quillon
