#pragma once

#include <QString>

namespace quillon {

// Typing into the window that has the keyboard focus. How the keys are made is the desktop's
// business: key codes through the layout (see key_code_typing.h), or text handed over directly.
class KeyboardOutput {
public:
    virtual ~KeyboardOutput() = default;

    // Types text; a CR is a press of Return.
    virtual void typeText(const QString& text) = 0;
};

}  // namespace quillon
