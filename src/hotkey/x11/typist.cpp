#include "hotkey/x11/typist.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "desktop/key_code_typing.h"
#include "hotkey/x11/keymap.h"

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include "hotkey/x11/xcb.h"
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

namespace quillon::x11 {

namespace {

// The target reads the keymap only when it handles each event: a spare key code gets a new
// symbol at most this often, and keeps it until the target is surely done with it.
constexpr int kRemapPauseMs = 10;
// A borrowed code that was pressed lately may still wait in the target's queue, and the target
// looks its symbol up only when it gets there: a code keeps its symbol this long after its last
// press, before it gets another one or its empty row back.
constexpr std::chrono::milliseconds kReuseAfter(1000);
constexpr int kRestoreAfterMs = static_cast<int>(kReuseAfter.count());
// How long typing waits for the user to let go of Shift, Ctrl or Alt.
constexpr int kHeldKeysTimeoutMs = 1000;
constexpr int kPollMs = 10;

}  // namespace

Typist::Typist(xcb_connection_t* connection, std::int32_t deviceId) : connection_(connection), deviceId_(deviceId) {
    restoreTimer_.setSingleShot(true);
    restoreTimer_.setInterval(kRestoreAfterMs);
    QObject::connect(&restoreTimer_, &QTimer::timeout, [this] { restoreKeymap(); });
}

Typist::~Typist() {
    restoreKeymap();
}

void Typist::send(std::uint8_t keycode, bool up) {
    xcb_test_fake_input(connection_, up ? XCB_KEY_RELEASE : XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
}

void Typist::flushIfIdle() {
    if (!typing_)
        xcb_flush(connection_);
}

void Typist::waitForReleasedShiftKeys(const Keymap& keymap) {
    const QDeadlineTimer deadline(kHeldKeysTimeoutMs);
    std::vector<std::uint8_t> held;
    for (;;) {
        held.clear();
        std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
            xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr), &std::free);
        for (std::uint8_t kc : keymap.shiftLikeKeycodes())
            if (keys && (keys->keys[kc / 8] & (1u << (kc % 8))))
                held.push_back(kc);
        if (held.empty() || deadline.hasExpired())
            break;
        QThread::msleep(kPollMs);
    }
    // Held past the wait: typing releases them, so no character becomes a shortcut.
    for (std::uint8_t kc : held)
        send(kc, true);
}

void Typist::begin(const Keymap& keymap, const QString& text) {
    typing_ = true;
    keysymsPerKeycode_ = std::max(2, keymap.keysymsPerKeycode());

    // Keys the user still holds would turn the text into shortcuts.
    waitForReleasedShiftKeys(keymap);

    // CapsLock off for the typing, so every character comes out as it is (ß would become ẞ).
    std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
        xcb_xkb_get_state_reply(connection_, xcb_xkb_get_state(connection_, static_cast<xcb_xkb_device_spec_t>(deviceId_)),
                                nullptr),
        &std::free);
    lockWasOn_ = state && (state->lockedMods & XCB_MOD_MASK_LOCK);
    if (lockWasOn_)
        xcb_xkb_latch_lock_state(connection_, static_cast<xcb_xkb_device_spec_t>(deviceId_), XCB_MOD_MASK_LOCK, 0, 0, 0,
                                 0, 0, 0);

    // Every keymap change makes each program on the desktop read the keymap again: the symbols
    // the text needs go onto spare codes in one change, not one change per character.
    std::set<std::uint8_t> assigned;
    for (const char32_t c : text.toUcs4()) {
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(c);
        if (keymap.find(c) || keysym == XKB_KEY_NoSymbol || borrowedFor(keysym))
            continue;
        const std::uint8_t keycode = pickSpare(keymap, assigned);
        if (keycode == 0)
            break;
        waitUntilUnused(keycode);
        borrowed_[keycode] = {keysym, Clock::now()};
        assigned.insert(keycode);
    }
    if (!assigned.empty()) {
        writeRows(assigned);
        xcb_flush(connection_);
        QThread::msleep(kRemapPauseMs);
    }
}

void Typist::end() {
    if (pendingControl_) {
        send(pendingControl_, false);
        pendingControl_ = 0;
    }
    if (lockWasOn_)
        xcb_xkb_latch_lock_state(connection_, static_cast<xcb_xkb_device_spec_t>(deviceId_), XCB_MOD_MASK_LOCK,
                                 XCB_MOD_MASK_LOCK, 0, 0, 0, 0, 0);
    lockWasOn_ = false;
    typing_ = false;
    xcb_flush(connection_);
    if (!borrowed_.empty())
        restoreTimer_.start();
}

void Typist::key(const Keymap& keymap, std::uint8_t vk, bool up) {
    if (vk == VirtualKey::Control && !up && !pendingControl_) {
        pendingControl_ = keymap.keycodeOf(VirtualKey::Control);
        if (pendingControl_)
            return;
    }
    if (vk == VirtualKey::Alt && !up && pendingControl_ && keymap.level3Keycode()) {
        pendingControl_ = 0;
        level3Held_ = keymap.level3Keycode();
        send(level3Held_, false);
        flushIfIdle();
        return;
    }
    if (vk == VirtualKey::Alt && up && level3Held_) {
        send(level3Held_, true);
        level3Held_ = 0;
        controlUpSwallowed_ = true;
        flushIfIdle();
        return;
    }
    if (vk == VirtualKey::Control && up && controlUpSwallowed_) {
        controlUpSwallowed_ = false;
        return;
    }
    if (pendingControl_) {
        send(pendingControl_, false);
        pendingControl_ = 0;
    }
    if (const std::uint8_t keycode = keymap.keycodeOf(vk))
        send(keycode, up);
    flushIfIdle();
}

void Typist::character(const Keymap& keymap, char32_t c) {
    if (const auto place = keymap.find(c)) {
        const std::uint8_t shift = (place->shiftBits & 1) ? keymap.keycodeOf(VirtualKey::Shift) : 0;
        const std::uint8_t level3 = (place->shiftBits & 6) == 6 ? keymap.level3Keycode() : 0;
        if (shift)
            send(shift, false);
        if (level3)
            send(level3, false);
        send(place->keycode, false);
        send(place->keycode, true);
        if (level3)
            send(level3, true);
        if (shift)
            send(shift, true);
        flushIfIdle();
        return;
    }
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(c);
    if (keysym == XKB_KEY_NoSymbol)
        return;
    keysymsPerKeycode_ = std::max(2, keymap.keysymsPerKeycode());
    std::uint8_t keycode = borrowedFor(keysym);
    if (keycode == 0) {
        // Only when the text holds more such characters than there are spare codes.
        keycode = pickSpare(keymap, {});
        if (keycode == 0)
            return;
        waitUntilUnused(keycode);
        borrowed_[keycode] = {keysym, Clock::now()};
        writeRows({keycode});
        xcb_flush(connection_);
        QThread::msleep(kRemapPauseMs);
    }
    borrowed_[keycode].lastUse = Clock::now();
    send(keycode, false);
    send(keycode, true);
    flushIfIdle();
    restoreTimer_.start();
}

std::uint8_t Typist::borrowedFor(std::uint32_t keysym) const {
    for (const auto& [keycode, borrowed] : borrowed_)
        if (borrowed.keysym == keysym)
            return keycode;
    return 0;
}

std::uint8_t Typist::pickSpare(const Keymap& keymap, const std::set<std::uint8_t>& taken) const {
    std::uint8_t oldest = 0;
    Clock::time_point oldestUse;
    for (std::uint8_t keycode : keymap.spareKeycodes()) {
        if (taken.contains(keycode))
            continue;
        const auto it = borrowed_.find(keycode);
        if (it == borrowed_.end())
            return keycode;
        if (oldest == 0 || it->second.lastUse < oldestUse) {
            oldest = keycode;
            oldestUse = it->second.lastUse;
        }
    }
    return oldest;
}

void Typist::waitUntilUnused(std::uint8_t keycode) {
    const auto it = borrowed_.find(keycode);
    if (it == borrowed_.end())
        return;
    const Clock::time_point unused = it->second.lastUse + kReuseAfter;
    if (unused > Clock::now()) {
        xcb_flush(connection_);
        std::this_thread::sleep_until(unused);
    }
}

void Typist::writeRows(const std::set<std::uint8_t>& keycodes) {
    const auto width = static_cast<std::size_t>(keysymsPerKeycode_);
    std::vector<xcb_keysym_t> rows;
    for (auto it = keycodes.begin(); it != keycodes.end();) {
        const std::uint8_t first = *it;
        std::uint8_t last = first;
        rows.clear();
        for (; it != keycodes.end() && *it == static_cast<std::uint8_t>(last + (rows.empty() ? 0 : 1)); ++it) {
            last = *it;
            // Both levels carry the symbol, so Shift changes nothing; a returned code is empty.
            const auto borrowed = borrowed_.find(last);
            const xcb_keysym_t keysym = borrowed == borrowed_.end() ? XCB_NO_SYMBOL : borrowed->second.keysym;
            rows.insert(rows.end(), {keysym, keysym});
            rows.resize(rows.size() + width - 2, XCB_NO_SYMBOL);
        }
        xcb_change_keyboard_mapping(connection_, static_cast<std::uint8_t>(last - first + 1), first,
                                    static_cast<std::uint8_t>(width), rows.data());
    }
}

void Typist::restoreKeymap() {
    restoreTimer_.stop();
    if (borrowed_.empty())
        return;
    std::set<std::uint8_t> codes = borrowedKeycodes();
    borrowed_.clear();
    writeRows(codes);
    xcb_flush(connection_);
}

std::set<std::uint8_t> Typist::borrowedKeycodes() const {
    std::set<std::uint8_t> codes;
    for (const auto& [keycode, borrowed] : borrowed_)
        codes.insert(keycode);
    return codes;
}

}  // namespace quillon::x11
