#pragma once

#include <memory>

#include "desktop/hotkeys.h"
#include "desktop/keyboard_output.h"
#include "desktop/launcher.h"
#include "desktop/target_windows.h"

namespace quillon {

// Everything the program asks of the desktop, by role. One implementation per window system
// (chosen by the program entry), the null desktop where none fits, and a fake in the tests.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual Hotkeys& hotkeys() = 0;
    virtual TargetWindows& windows() = 0;
    virtual KeyboardOutput& keyboard() = 0;
    virtual Launcher& launcher() = 0;
    // Why nothing can be typed on this desktop and how the user gets it to work, in German;
    // empty when typing works.
    virtual QString missingForTyping() { return {}; }
};

// The implementation in force; installed once at start (or by a test).
Desktop& desktop();
void installDesktop(std::unique_ptr<Desktop> desktop);

}  // namespace quillon
