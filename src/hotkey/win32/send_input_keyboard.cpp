#include "hotkey/win32/send_input_keyboard.h"

#include <QDeadlineTimer>
#include <QThread>
#include <vector>

#include "hotkey/win32/win32_log.h"
#include "hotkey/win32/win32_api.h"

namespace quillon::win32 {

namespace {

constexpr int kShiftLikeKeys[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN};

bool isDown(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

INPUT keyInput(WORD virtualKey, WORD scanCode, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = flags;
    return input;
}

}  // namespace

std::optional<KeyStroke> SendInputKeyboard::keyFor(char16_t c) {
    // Layouts may also give CR as Ctrl+M: a line break is the Return key.
    if (c == u'\r')
        return KeyStroke{VK_RETURN, 0};
    const SHORT found = VkKeyScanW(static_cast<WCHAR>(c));
    if (found == -1)
        return std::nullopt;
    const auto key = static_cast<quint8>(found & 0xFF);
    const auto shift = static_cast<quint8>((found >> 8) & 0x07);
    return KeyStroke{key, shift};
}

SendInputKeyboard::SendInputKeyboard(Sender sender) : sender_(sender) {}

void SendInputKeyboard::flush() {
    if (pending_.empty())
        return;
    const auto count = static_cast<UINT>(pending_.size());
    const UINT sent = sender_(count, pending_.data(), sizeof(INPUT));
    pending_.clear();
    if (sent == count)
        return;
    // Blocked input (a program of higher integrity in front, a locked desktop) fails every event
    // of the text alike: told once, with the count at the end of the text.
    if (failedEvents_ == 0)
        qCWarning(lcWin32, "SendInput took %u of %u key events (error %lu)", sent, count, GetLastError());
    failedEvents_ += static_cast<int>(count - sent);
}

void SendInputKeyboard::key(quint8 virtualKey, bool up) {
    // The scan code as a real keyboard sends it, for programs that read scan codes.
    const auto scanCode = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    pending_.push_back(keyInput(virtualKey, scanCode, up ? KEYEVENTF_KEYUP : 0));
}

void SendInputKeyboard::character(char32_t c) {
    wchar_t units[2];
    unsigned count = 0;
    if (c > 0xFFFF) {
        units[count++] = static_cast<wchar_t>(QChar::highSurrogate(c));
        units[count++] = static_cast<wchar_t>(QChar::lowSurrogate(c));
    } else {
        units[count++] = static_cast<wchar_t>(c);
    }
    // Each half of a pair as an event of its own; the target puts the halves together.
    for (unsigned i = 0; i < count; ++i) {
        pending_.push_back(keyInput(0, static_cast<WORD>(units[i]), KEYEVENTF_UNICODE));
        pending_.push_back(keyInput(0, static_cast<WORD>(units[i]), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
    }
}

std::vector<quint8> SendInputKeyboard::heldShiftKeys() {
    std::vector<quint8> held;
    for (int key : kShiftLikeKeys)
        if (isDown(key))
            held.push_back(static_cast<quint8>(key));
    return held;
}

void SendInputKeyboard::letGo(const std::vector<quint8>& keys) {
    if (keys.empty())
        return;
    qCInfo(lcWin32, "%zu shift keys were still held after %d ms: released for the typing", keys.size(),
           kHeldKeysTimeoutMs);
    for (quint8 held : keys)
        key(held, true);
    flush();
}

void SendInputKeyboard::begin() {
    failedEvents_ = 0;
    // Keys the user still holds would turn the text into shortcuts.
    const QDeadlineTimer deadline(kHeldKeysTimeoutMs);
    std::vector<quint8> held = heldShiftKeys();
    while (!held.empty() && !deadline.hasExpired()) {
        QThread::msleep(kPollMs);
        held = heldShiftKeys();
    }
    // Held past the wait: released for the typing, so no character becomes a shortcut.
    letGo(held);

    // CapsLock off for the typing, so every character comes out as it is looked up.
    lockWasOn_ = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (lockWasOn_) {
        key(VK_CAPITAL, false);
        key(VK_CAPITAL, true);
    }
    flush();
}

void SendInputKeyboard::end() {
    flush();
    if (lockWasOn_) {
        key(VK_CAPITAL, false);
        key(VK_CAPITAL, true);
        lockWasOn_ = false;
        flush();
    }
    if (failedEvents_ > 0)
        qCWarning(lcWin32, "%d key events of the text were not sent", failedEvents_);
}

}  // namespace quillon::win32
