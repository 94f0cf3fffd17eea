#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace quillon::x11 {

class Keymap;

// The registered hotkeys as passive key grabs on the root window. A grab is tied to a key code,
// so every registration is grabbed again for its virtual key when the keymap changes.
class HotKeyGrabs {
public:
    HotKeyGrabs(xcb_connection_t* connection, std::uint32_t root);
    ~HotKeyGrabs();
    HotKeyGrabs(const HotKeyGrabs&) = delete;
    HotKeyGrabs& operator=(const HotKeyGrabs&) = delete;

    // False when the combination is held already, by us or by another client; then nothing of
    // it stays grabbed.
    bool add(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey, const Keymap& keymap);
    // Follows a new keymap: each registration whose key moved is grabbed on its new key code.
    void follow(const Keymap& keymap);
    // A key event from the server; true when it belongs to a registration (then it is ours and
    // goes nowhere else). A press reaches the window's WMHotKey once, however long it is held.
    bool handleKeyEvent(const void* event);

private:
    struct Registration {
        QPointer<QWidget> window;
        quint16 id;
        quint32 modifiers;
        quint32 virtualKey;
        std::uint8_t keycode;  // 0: not grabbed (no key for it now)
        std::uint16_t mask;    // the X modifier state it is grabbed with
        std::uint16_t numLock; // NumLock's bit when it was grabbed
        bool down = false;
        std::uint32_t releaseTime = 0;
    };

    std::uint16_t maskFor(quint32 modifiers, const Keymap& keymap) const;
    bool grab(std::uint8_t keycode, std::uint16_t mask, std::uint16_t numLock);
    void ungrab(std::uint8_t keycode, std::uint16_t mask, std::uint16_t numLock);
    bool heldByUs(std::uint8_t keycode, std::uint16_t mask, quint32 modifiers, quint32 virtualKey) const;

    xcb_connection_t* connection_;
    std::uint32_t root_;
    std::vector<Registration> registrations_;
};

}  // namespace quillon::x11
