#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace quillon {

// Virtual-key codes of the shift keys (the Windows codes, kept on every desktop).
struct VirtualKey {
    static constexpr quint8 Shift = 0x10;
    static constexpr quint8 Control = 0x11;
    static constexpr quint8 Alt = 0x12;
};

// Where the keyboard layout puts a character: the virtual key and the shift keys it needs
// (bit 0 Shift, bit 1 Ctrl, bit 2 Alt; Ctrl and Alt together are the right-hand Alt key's level).
struct KeyStroke {
    quint8 key = 0;
    quint8 shift = 0;
    bool operator==(const KeyStroke&) const = default;
};

// Why a text must not go on (see KeyCodeKeyboard::mayGoOn).
enum class TypingHalt { None, StopAsked, TargetLeftFront };

// What a desktop that types through key codes (X11, Windows) gives the typing helper.
class KeyCodeKeyboard {
public:
    // Asked before each character of a text, with that character (a whole code point): may it,
    // and the characters after it up to the next question, go out? The desktop answers from the
    // real desktop, as often as it needs to: the window that had the keyboard focus at
    // beginTyping must have it still, and the user must not have asked to stop (stopTyping).
    // Here, now and then, the desktop takes the program's events, so that a press of the hotkey
    // can arrive, but none of the user's input to the program's own windows, which would start a
    // second text inside this one. While the user holds a shift key it waits here, so that no key
    // the user holds combines with the text's keys. The keys go out checked: a desktop that cannot
    // take back what it has sent (X11) lets them go in small batches, each only once it has found
    // the target still in front. After a halt the text ends and no further key goes out.
    virtual TypingHalt mayGoOn(char32_t next) = 0;
    // The key for one UTF-16 code unit in the current layout; nullopt when no key gives it.
    virtual std::optional<KeyStroke> keyFor(char16_t c) = 0;
    // One key event, delivered like a real one to the window that has the keyboard focus.
    virtual void sendKey(quint8 virtualKey, bool up) = 0;
    // Brackets the key events of one typed text. Between the two the desktop may wait for shift
    // keys the user still holds and switch CapsLock off; endTyping puts the lock state back.
    // The text lets the desktop prepare, at once, the characters no key produces.
    virtual void beginTyping(const QString& text) = 0;
    virtual void endTyping() = 0;
    // Types a character that no key of the layout produces (keyFor gave nullopt for it).
    virtual void typeCharacterWithoutKey(char32_t c) = 0;
    // The events of one character are complete. A desktop that can deliver several events as
    // one (Windows) sends them now, so that a key the user presses meanwhile cannot land between
    // a shift key and the key it shifts; the others have sent each event already.
    virtual void endCharacter() {}

protected:
    ~KeyCodeKeyboard() = default;
};

// Types text, code unit by code unit, into the window that has the keyboard focus: for each
// the shift keys its key needs, the key, and the shift keys released again, back to back, then
// endCharacter. Before each character it asks mayGoOn; on a halt it throws TypingStopped, which
// says how many characters went out (a surrogate pair counts as one; a lone half, which types
// nothing, not at all).
void TypeText(const QString& text, KeyCodeKeyboard& keyboard);

}  // namespace quillon
