#pragma once

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace quillon::x11 {

// Lets the keys of a text go to the X server in batches, each only while the window that had the
// input focus when the text began has it still. A key event goes to the window that has the focus
// when the server handles it, and nothing sent can be taken back: so a batch opens with a look at
// the focus and at the keys held, under a grab of the server, and the grab lasts until the batch
// has gone out. Meanwhile no other program's request is handled: the window manager cannot move
// the focus to a window the user clicked, no window can close or map, and no other program's
// synthesized key can come between the look and the keys.
class TypingGate {
public:
    explicit TypingGate(xcb_connection_t* connection);
    ~TypingGate();
    TypingGate(const TypingGate&) = delete;
    TypingGate& operator=(const TypingGate&) = delete;

    // The text goes to the window that has the focus now, inside the top-level window target.
    void follow(std::uint32_t target);

    struct Look {
        bool focusStays = false;
        // The keys held down now: with none of ours down between two characters, the user's. Any
        // of them would change the text's keys: a shift key combines with them, and a key of a
        // hotkey (ours too) holds the keyboard for its program until it is let go, so that the
        // keys sent meanwhile reach that program instead of the target.
        std::vector<std::uint8_t> held;
    };
    // Grabs the server and looks. The batch is open (and the server grabbed) only when the focus
    // stayed and no key is held; otherwise the grab has ended again.
    Look open();
    // Lets the batch's keys go and the other programs on; nothing when none is open.
    void close();

private:
    bool within(std::uint32_t window, std::uint32_t ancestor);

    xcb_connection_t* connection_;
    std::uint32_t target_ = 0;
    std::uint32_t focus_ = 0;
    bool open_ = false;
};

}  // namespace quillon::x11
