#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>

struct xcb_connection_t;

namespace quillon::x11 {

// The program that receives the typed keys, watched from outside: X11 tells no client how far
// another one has got with its events, but for a program on this machine the system does. Once
// the X server has handled our requests it has passed the key events on; a program whose main
// thread then keeps sleeping without using processor time across several round trips has
// handled them all (it would be running while any were waiting).
class TargetWatch {
public:
    explicit TargetWatch(xcb_connection_t* connection);

    // Notes the program behind the window that has the keyboard focus now. Unknown when the
    // window names no process of this machine, or names this program itself.
    void follow();
    bool known() const { return pid_ > 0; }
    // True when the program has handled every event sent to it so far; false when it has not or
    // is not known.
    bool idle();

private:
    struct Sample {
        char state = '?';
        bool waitsForInput = true;
        std::string runtime;
    };
    Sample sample() const;

    xcb_connection_t* connection_;
    pid_t pid_ = 0;
};

}  // namespace quillon::x11
