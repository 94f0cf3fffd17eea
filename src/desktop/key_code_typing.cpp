#include "desktop/key_code_typing.h"

#include "desktop/keyboard_output.h"

namespace quillon {

namespace {

void typeOnKey(KeyCodeKeyboard& keyboard, KeyStroke stroke) {
    if (stroke.shift & 1)
        keyboard.sendKey(VirtualKey::Shift, false);
    if (stroke.shift & 2)
        keyboard.sendKey(VirtualKey::Control, false);
    if (stroke.shift & 4)
        keyboard.sendKey(VirtualKey::Alt, false);
    keyboard.sendKey(stroke.key, false);
    keyboard.sendKey(stroke.key, true);
    if (stroke.shift & 4)
        keyboard.sendKey(VirtualKey::Alt, true);
    if (stroke.shift & 2)
        keyboard.sendKey(VirtualKey::Control, true);
    if (stroke.shift & 1)
        keyboard.sendKey(VirtualKey::Shift, true);
}

// Ends the typing session however the loop is left.
class TypingSession {
public:
    TypingSession(KeyCodeKeyboard& keyboard, const QString& text) : keyboard_(keyboard) { keyboard_.beginTyping(text); }
    ~TypingSession() { keyboard_.endTyping(); }
    TypingSession(const TypingSession&) = delete;
    TypingSession& operator=(const TypingSession&) = delete;

private:
    KeyCodeKeyboard& keyboard_;
};

// The characters the text types: a pair of surrogates is one, a lone half none.
std::size_t characterCount(const QString& text) {
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            continue;
        ++count;
    }
    return count;
}

}  // namespace

void TypeText(const QString& text, KeyCodeKeyboard& keyboard) {
    if (text.isEmpty())
        return;
    const std::size_t total = characterCount(text);
    std::size_t typed = 0;
    TypingSession session(keyboard, text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (QChar::isSurrogate(c) && !pair)
            continue;  // a lone half of a surrogate pair is no character: nothing to type
        const char32_t next = pair ? QChar::surrogateToUcs4(c, text[i + 1].unicode()) : c;
        if (const TypingHalt halt = keyboard.mayGoOn(next); halt != TypingHalt::None)
            throw TypingStopped(typed, total, next,
                                halt == TypingHalt::StopAsked ? TypingStopped::Cause::Hotkey
                                                              : TypingStopped::Cause::TargetLeftFront);
        ++typed;
        if (const std::optional<KeyStroke> stroke = keyboard.keyFor(c)) {
            typeOnKey(keyboard, *stroke);
            keyboard.endCharacter();
            continue;
        }
        // No key gives it. Pressing the lookup's "no key" as if it were a key would press key
        // 255 with Shift, Ctrl and Alt held, which types nothing and may fire a shortcut in the
        // target: the desktop types the character itself. A surrogate pair is one character; its
        // second half is still looked up on its own first.
        if (pair) {
            const char16_t low = text[i + 1].unicode();
            const std::optional<KeyStroke> lowStroke = keyboard.keyFor(low);
            ++i;
            if (lowStroke)
                typeOnKey(keyboard, *lowStroke);
            else
                keyboard.typeCharacterWithoutKey(QChar::surrogateToUcs4(c, low));
        } else {
            keyboard.typeCharacterWithoutKey(c);
        }
        keyboard.endCharacter();
    }
}

}  // namespace quillon
