#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>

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

    // Before the first key of text: waits for held shift keys, switches CapsLock off and puts
    // the characters of text that no key produces on spare key codes, in one go.
    void begin(const Keymap& keymap, const QString& text);
    // One key event for a virtual key. Ctrl and Alt pressed together act as the level-3 shift
    // key (AltGr), as they do on Windows: that is how the lookup's shift state 6 is typed.
    void key(const Keymap& keymap, std::uint8_t vk, bool up);
    // A character without a virtual key: on its own key if it has one, else on a spare key code
    // that carries its keysym for a while.
    void character(const Keymap& keymap, char32_t c);
    void end();

    // Gives the spare key codes their empty rows back.
    void restoreKeymap();
    // The spare key codes that carry a symbol of ours now.
    std::set<std::uint8_t> borrowedKeycodes() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Borrowed {
        std::uint32_t keysym;
        Clock::time_point lastUse;  // pressed, or given its symbol
    };

    void send(std::uint8_t keycode, bool up);
    void flushIfIdle();
    void waitForReleasedShiftKeys(const Keymap& keymap);
    // A spare key code for a new symbol: a free one, else the one used longest ago.
    std::uint8_t pickSpare(const Keymap& keymap, const std::set<std::uint8_t>& taken) const;
    // Before a borrowed code gets another symbol: the target must be done with its last press.
    void waitUntilUnused(std::uint8_t keycode);
    std::uint8_t borrowedFor(std::uint32_t keysym) const;
    // Writes the rows of the given key codes, a request per run of neighbouring codes.
    void writeRows(const std::set<std::uint8_t>& keycodes);

    xcb_connection_t* connection_;
    std::int32_t deviceId_;
    bool typing_ = false;
    bool lockWasOn_ = false;
    std::uint8_t pendingControl_ = 0;  // key code of a Ctrl press held back to see whether Alt follows
    std::uint8_t level3Held_ = 0;      // key code of the level-3 key pressed for Ctrl+Alt
    bool controlUpSwallowed_ = false;
    std::map<std::uint8_t, Borrowed> borrowed_;  // spare key code -> our symbol on it
    int keysymsPerKeycode_ = 2;
    QTimer restoreTimer_;
};

}  // namespace quillon::x11
