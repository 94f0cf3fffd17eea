#pragma once

#include <QString>
#include <optional>

#include "desktop/key_code_typing.h"

namespace quillon::win32 {

// Key events through SendInput, into the thread that has the foreground, on the layout of the
// program's own thread.
class SendInputKeyboard {
public:
    // VkKeyScanW's key and shift bits; CR is always the Return key.
    static std::optional<KeyStroke> keyFor(char16_t c);
    void key(quint8 virtualKey, bool up);
    // A character as the text itself (a VK_PACKET event per UTF-16 code unit, down and up).
    void character(char32_t c);
    // Before a text: waits for the shift keys the user still holds and switches CapsLock off.
    void begin();
    // After it: CapsLock back on if it was.
    void end();

private:
    void send(const void* inputs, unsigned count);

    bool lockWasOn_ = false;
    int failedEvents_ = 0;
};

}  // namespace quillon::win32
