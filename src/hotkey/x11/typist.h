#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "hotkey/x11/target_watch.h"

struct xcb_connection_t;

namespace quillon::x11 {

class Keymap;

// Synthesized key events (XTest) for a text being typed, in the order they are asked for.
class Typist {
public:
    Typist(xcb_connection_t* connection, std::int32_t deviceId);
    ~Typist();
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    // Before the first key of text: waits for held shift keys, switches CapsLock and key repeat
    // off, notes the user's layout group and puts the first characters of text that no group of
    // the keymap has on spare key codes, as many as there are codes, in one go.
    void begin(const Keymap& keymap, const QString& text);
    // One key event for a virtual key, in the user's group. Ctrl and Alt pressed together act as
    // the level-3 shift key (AltGr), as they do on Windows: that is how the lookup's shift state
    // 6 is typed.
    void key(const Keymap& keymap, std::uint8_t vk, bool up);
    // A character without a virtual key: on its own key if it has one, else from another group
    // of the keymap, else on a spare key code that carries its keysym for a while.
    void character(const Keymap& keymap, char32_t c);
    // Puts CapsLock, key repeat and the user's group back as they were.
    void end();

    // True when c is a character on no key whose symbol no spare key code carries now: typing it
    // changes the keymap, which must not happen inside a batch (see TypingGate).
    bool needsRowsFor(const Keymap& keymap, char32_t c) const;
    // Puts c's symbol, and those of the spare characters after it, on spare key codes, where
    // needsRowsFor says so; before a batch opens.
    void prepareFor(const Keymap& keymap, char32_t c);
    // Releases keys the user holds, so that they do not combine with the text's keys.
    void letGo(const std::vector<std::uint8_t>& keycodes);

    // Gives the spare key codes their empty rows back.
    void restoreKeymap();
    // Lets go of the spare key codes that no longer carry the symbol we put there: a new keymap
    // (setxkbmap, another layout) replaced their rows. They count as spare again, or are a key
    // of the new layout, and a restore must not write over them. Reads their rows from the server.
    void forgetReplacedCodes();
    // The spare key codes that carry a symbol of ours now.
    std::set<std::uint8_t> borrowedKeycodes() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Borrowed {
        std::uint32_t keysym;
        // When the target has surely handled the code's last press (see typist.cpp).
        Clock::time_point handledBy;
    };

    void send(std::uint8_t keycode, bool up);
    void flushIfIdle();
    void waitForReleasedShiftKeys(const Keymap& keymap);
    // The server's key repeat for every key, as the user's keyboard settings switch it.
    void setAutoRepeat(bool on);
    void typeOn(std::uint8_t keycode, std::uint8_t shiftBits, std::uint8_t shiftKey, std::uint8_t level3Key);
    // Switches the keyboard group for the keys that follow (a group lock, as the user's group
    // switch does).
    void selectGroup(std::uint32_t group);
    // Puts the symbols of the spare characters from position `from` of the text on spare key
    // codes, as many as there are codes, in one keymap change.
    void mapNextBatch(const Keymap& keymap, std::size_t from);
    std::uint8_t borrowedFor(std::uint32_t keysym) const;
    // Before codes whose presses may still wait in the target get other symbols: waits until
    // the target has handled them, or, where that cannot be seen, until `unused`.
    void waitForTarget(Clock::time_point unused);
    // Gives the codes their empty rows back once the target is surely done with them.
    void scheduleRestore(std::chrono::milliseconds after);
    void restoreWhenUnused();
    // Writes the rows of the given key codes in one request.
    void writeRows(const std::set<std::uint8_t>& keycodes);

    xcb_connection_t* connection_;
    std::int32_t deviceId_;
    bool typing_ = false;
    bool lockWasOn_ = false;
    bool repeatWasOn_ = false;
    std::uint8_t pendingControl_ = 0;  // key code of a Ctrl press held back to see whether Alt follows
    std::uint8_t level3Held_ = 0;      // key code of the level-3 key pressed for Ctrl+Alt
    bool controlUpSwallowed_ = false;
    bool shiftHeld_ = false;

    // The user's group, and what of it is locked (the rest comes from held or latched group keys).
    std::uint32_t userGroup_ = 0;
    std::uint32_t userLockedGroup_ = 0;
    std::uint32_t groupCount_ = 1;
    std::uint32_t typingGroup_ = 0;

    // The keysyms of the text's characters that no group has, in order, and how far typing got.
    std::vector<std::uint32_t> spareNeeded_;
    std::size_t spareNext_ = 0;
    std::map<std::uint8_t, Borrowed> borrowed_;  // spare key code -> our symbol on it
    // When the target has surely handled every event sent so far.
    Clock::time_point handledBy_{};
    TargetWatch target_;
    Clock::time_point restoreBy_{};  // the latest time for the restore while the target is busy
    QTimer restoreTimer_;
};

}  // namespace quillon::x11
