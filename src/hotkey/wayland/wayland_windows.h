#pragma once

#include <chrono>
#include <functional>

#include "desktop/target_windows.h"

namespace quillon::wayland {

// Other programs' windows on Wayland: a program can neither read nor raise them, but the
// desktop gives the keyboard focus back to the window that had it once ours step aside.
// One handle, kWindowOfAnotherProgram, stands for whichever window of another program has the
// focus; the window's title comes from sway where sway runs.
class WaylandTargetWindows : public TargetWindows {
public:
    static constexpr WindowHandle kWindowOfAnotherProgram = 1;

    // focusedTitle: asked for the title of the focused window (sway's, by default).
    explicit WaylandTargetWindows(std::function<std::optional<QString>()> focusedTitle = {});

    // One of ours while it has the focus, else kWindowOfAnotherProgram.
    std::optional<WindowHandle> windowInFront() override;
    std::optional<QString> titleOf(WindowHandle window) override;
    // Waits, bounded, until the desktop has taken the focus from our windows; no window is raised.
    bool bringToFront(WindowHandle window) override;
    std::optional<bool> stillExists(WindowHandle window) override;
    WindowHandle handleOf(QWidget* window) override;
    bool givesFocusBack() override { return true; }

    // How long bringToFront waits for the desktop.
    static constexpr std::chrono::milliseconds kFocusReturnBound{2000};

private:
    std::function<std::optional<QString>()> focusedTitle_;
};

}  // namespace quillon::wayland
