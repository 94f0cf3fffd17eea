#pragma once

#include <QString>

#include <string>

namespace quillon {

// Typing into the window that has the keyboard focus. How the keys are made is the desktop's
// business: key codes through the layout (see key_code_typing.h), or text handed over directly.
class KeyboardOutput {
public:
    virtual ~KeyboardOutput() = default;

    // Types text; a CR is a press of Return.
    virtual void typeText(const QString& text) = 0;

    // The characters of text that this desktop cannot type, each once in the text's order, known
    // before any key goes out, so that the user can be asked before anything is typed. A desktop
    // that types every character (by keymaps or spare key codes of its own, or by Unicode events)
    // keeps this default.
    virtual std::u32string untypableCharacters(const QString& /*text*/) { return {}; }
};

}  // namespace quillon
