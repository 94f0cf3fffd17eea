#include "hotkey/type_text.h"

#include "desktop/desktop_services.h"

namespace quillon {

namespace {

void press(quint8 key) {
    desktop().keybd_event(key, 0, 0, 0);
}

void release(quint8 key) {
    desktop().keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

void typeOnKey(qint16 scan) {
    const auto key = static_cast<quint8>(scan & 0xFF);
    const auto shift = static_cast<quint8>((scan >> 8) & 0xFF);
    if (shift & 1)
        press(VK_SHIFT);
    if (shift & 2)
        press(VK_CONTROL);
    if (shift & 4)
        press(VK_MENU);
    press(key);
    release(key);
    if (shift & 4)
        release(VK_MENU);
    if (shift & 2)
        release(VK_CONTROL);
    if (shift & 1)
        release(VK_SHIFT);
}

// Ends the typing session however the loop is left.
struct TypingSession {
    explicit TypingSession(const QString& text) { desktop().beginTyping(text); }
    ~TypingSession() { desktop().endTyping(); }
    TypingSession(const TypingSession&) = delete;
    TypingSession& operator=(const TypingSession&) = delete;
};

}  // namespace

void TypeText(const QString& text) {
    if (text.isEmpty())
        return;
    TypingSession session(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const qint16 scan = desktop().VkKeyScanW(c);
        if (scan != -1) {
            typeOnKey(scan);
            continue;
        }
        // No key gives it. Sending the lookup's -1 as it stands would press key 255 with Shift,
        // Ctrl and Alt held, which types nothing and may fire a shortcut in the target: the layer
        // types the character itself. A surrogate pair is one character; its second half is
        // still looked up on its own first.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char16_t low = text[i + 1].unicode();
            const qint16 lowScan = desktop().VkKeyScanW(low);
            ++i;
            if (lowScan == -1) {
                desktop().typeCharacterWithoutKey(QChar::surrogateToUcs4(c, low));
            } else {
                typeOnKey(lowScan);
            }
        } else if (!QChar::isSurrogate(c)) {
            desktop().typeCharacterWithoutKey(c);
        }
        // A lone half of a surrogate pair is no character: nothing to type.
    }
}

}  // namespace quillon
