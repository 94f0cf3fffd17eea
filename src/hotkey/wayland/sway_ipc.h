#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillon::wayland {

// sway tells its clients about its windows over its own socket ($SWAYSOCK, the i3 message
// format); other Wayland desktops tell them nothing.

// The title of the window that has the focus in a tree as sway's GET_TREE answers it: nullopt
// when no window has it (an empty workspace) or the answer is no tree; empty for a window
// without a title.
std::optional<QString> focusedTitleInTree(const QByteArray& tree);

// Asks the sway behind $SWAYSOCK for the title of the focused window; nullopt when there is no
// sway to ask, it does not answer in time, or no window has the focus.
std::optional<QString> swayFocusedWindowTitle();

}  // namespace quillon::wayland
