#pragma once

#include <QString>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace quillon::x11 {

class FocusWatch;

// The top-level windows of the desktop as the window manager sees them (EWMH).
class WindowControl {
public:
    WindowControl(xcb_connection_t* connection, std::uint32_t root, void* xlibDisplay);
    ~WindowControl();

    // The client window the user works in (_NET_ACTIVE_WINDOW, else the input focus); 0 when
    // it is none or the window manager's own.
    std::uint32_t activeWindow();
    // _NET_WM_NAME, else WM_NAME; at most 254 UTF-16 code units.
    QString title(std::uint32_t window);
    bool exists(std::uint32_t window) { return window != 0 && exists(window, nullptr); }
    // Asks the window manager to bring the window to the front (as a pager would).
    void requestActivation(std::uint32_t window);
    // Gives the window the input focus and waits, half a second at most, until it is the active
    // window with the focus inside it and the window manager has handled what came before: only then
    // do keys sent next reach it. The wait ends on the window manager's and the X server's word.
    void focusAndSettle(std::uint32_t window);

private:
    bool exists(std::uint32_t window, bool* viewable);
    bool hasWmState(std::uint32_t window);
    std::uint32_t clientBelow(std::uint32_t window, int depth);
    std::uint32_t parentOf(std::uint32_t window);
    std::uint32_t focusWindow();
    bool focusWithin(std::uint32_t window);
    std::uint32_t rawActiveWindow(bool* supported);

    xcb_connection_t* connection_;
    std::uint32_t root_;
    void* display_;
    std::uint32_t netActiveWindow_ = 0;
    std::uint32_t netWmName_ = 0;
    std::uint32_t utf8String_ = 0;
    std::uint32_t wmState_ = 0;
    std::uint32_t compoundText_ = 0;
    std::unique_ptr<FocusWatch> focusWatch_;
};

}  // namespace quillon::x11
