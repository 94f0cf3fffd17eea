#pragma once

#include <memory>

#include "desktop/keyboard_output.h"
#include "hotkey/wayland/virtual_keyboard.h"

namespace quillon::wayland {

// Typing through the desktop's virtual keyboard protocol (wlroots desktops); one connection for
// the whole run.
class VirtualKeyboardOutput : public KeyboardOutput {
public:
    explicit VirtualKeyboardOutput(std::unique_ptr<VirtualKeyboard> keyboard) : keyboard_(std::move(keyboard)) {}
    // Takes the program's events between batches and while the program in front is waited for,
    // so that a press of the hotkey can stop the text.
    void typeText(const QString& text) override;
    // Each text brings its own keymap, so only code points that no keysym stands for (lone
    // surrogates, noncharacters) cannot be typed.
    std::u32string untypableCharacters(const QString& text) override;
    bool stopTyping() override;

private:
    std::unique_ptr<VirtualKeyboard> keyboard_;
    StopRequest stop_;
};

// Where the desktop offers no way to type: each text is left untyped with one log line (the
// user was told at start).
class NoKeyboardOutput : public KeyboardOutput {
public:
    void typeText(const QString& text) override;
};

}  // namespace quillon::wayland
