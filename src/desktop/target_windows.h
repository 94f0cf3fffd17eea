#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

namespace quillon {

// A top-level window of the desktop (on X11 the window id); 0 = none.
using WindowHandle = quint64;

// The other programs' windows: the one the user works in, so that the text goes back there.
// Where a desktop does not tell a program about other windows, the answer is std::nullopt
// ("this desktop cannot") or false for a request it cannot carry out.
class TargetWindows {
public:
    virtual ~TargetWindows() = default;

    // The window the user works in; 0 when there is none.
    virtual std::optional<WindowHandle> windowInFront() = 0;
    // The window's title, at most 254 UTF-16 code units; empty when it has none.
    virtual std::optional<QString> titleOf(WindowHandle window) = 0;
    // Brings the window to the front with the keyboard focus, so that keys sent next reach it.
    virtual bool bringToFront(WindowHandle window) = 0;
    // True while the window exists (it was not closed since its handle was read).
    virtual std::optional<bool> stillExists(WindowHandle window) = 0;
    // The handle under which the desktop knows one of our own windows.
    virtual WindowHandle handleOf(QWidget* window) = 0;
    // True where the desktop brings no window to the front on a program's request but gives the
    // keyboard focus back to the window that had it once ours step aside: the picker then hides
    // before it types, and bringToFront only waits for the focus to come back.
    virtual bool givesFocusBack() { return false; }

    std::optional<bool> isInFront(WindowHandle window) {
        const std::optional<WindowHandle> front = windowInFront();
        return front ? std::optional<bool>(*front == window) : std::nullopt;
    }
};

}  // namespace quillon
