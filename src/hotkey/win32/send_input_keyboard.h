#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "desktop/key_code_typing.h"
#include "hotkey/win32/win32_api.h"

namespace quillon::win32 {

// Key events through SendInput, into the thread that has the foreground, on the layout of the
// program's own thread. Events are gathered and sent together by flush: Windows puts the events
// of one SendInput call into the input stream as one, so nothing the user presses meanwhile can
// come between them.
class SendInputKeyboard {
public:
    // How long typing waits for the user to let go of Shift, Ctrl, Alt or the Windows keys, and
    // how often it looks meanwhile.
    static constexpr int kHeldKeysTimeoutMs = 1000;
    static constexpr int kPollMs = 10;

    // Where the events go: SendInput itself, or a recorder in the tests.
    using Sender = decltype(&::SendInput);
    explicit SendInputKeyboard(Sender sender = &::SendInput);

    // VkKeyScanW's key and shift bits; CR is always the Return key.
    static std::optional<KeyStroke> keyFor(char16_t c);
    void key(quint8 virtualKey, bool up);
    // A character as the text itself (a VK_PACKET event per UTF-16 code unit, down and up).
    void character(char32_t c);
    // Sends what was gathered, in one call.
    void flush();
    // Before a text: waits for the shift keys the user still holds and switches CapsLock off.
    void begin();
    // The shift keys (Shift, Ctrl, Alt, the Windows keys) held down now: between two characters
    // of a text, where none of ours is down, the user's.
    static std::vector<quint8> heldShiftKeys();
    // Releases them for the typing, so that they do not combine with the text's keys.
    void letGo(const std::vector<quint8>& keys);
    // After it: CapsLock back on if it was.
    void end();

private:
    Sender sender_;
    std::vector<INPUT> pending_;
    bool lockWasOn_ = false;
    int failedEvents_ = 0;
};

}  // namespace quillon::win32
