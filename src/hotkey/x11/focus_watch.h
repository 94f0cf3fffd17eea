#pragma once

#include <QDeadlineTimer>
#include <cstdint>

struct xcb_connection_t;

namespace quillon::x11 {

// Changes of the keyboard focus and of the window manager's _NET_ACTIVE_WINDOW, seen as they
// happen on a connection of its own (the events of Qt's connection are Qt's to handle), and a
// round trip through the window manager. Without that connection every wait is a short look.
class FocusWatch {
public:
    FocusWatch();
    ~FocusWatch();
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    // From now on a change of the focus to or from the window wakes waitForChange.
    void follow(std::uint32_t window);
    // Returns once the focus or the active window may have changed; false once the deadline has
    // passed.
    bool waitForChange(const QDeadlineTimer& deadline);
    // Returns once the window manager has handled everything it was sent before, so that the
    // focus changes it makes of its own accord have been made; false when it could not tell by the
    // deadline. True at once where the window manager offers no such round trip.
    bool windowManagerCaughtUp(const QDeadlineTimer& deadline);

private:
    // Waits for the next event, or until the deadline; false when none came.
    bool nextEvent(const QDeadlineTimer& deadline, std::uint8_t* type, std::uint32_t* window, std::uint32_t* atom);

    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
    std::uint32_t probe_ = 0;          // an unmapped window of our own the window manager answers for
    std::uint32_t requestExtents_ = 0;  // _NET_REQUEST_FRAME_EXTENTS where the window manager has it
    std::uint32_t frameExtents_ = 0;
    bool watching_ = false;
};

}  // namespace quillon::x11
