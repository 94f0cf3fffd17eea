#pragma once

#include <QString>
#include <cstdint>

namespace quillon::win32 {

// The other programs' top-level windows, by their handles as numbers (0 = none).
class WindowControl {
public:
    static std::uintptr_t foregroundWindow();
    // At most 254 UTF-16 code units, never half a surrogate pair; empty when it has none or
    // cannot be read.
    static QString title(std::uintptr_t window);
    static bool exists(std::uintptr_t window);
    // Makes the window the foreground window and waits until it is: true when it is in front.
    static bool bringToFront(std::uintptr_t window);
    // Windows lets only the program in front (the one the user just started) move the
    // foreground: this passes that right on to the next program that asks.
    static void letOtherProgramsTakeTheFront();
};

}  // namespace quillon::win32
