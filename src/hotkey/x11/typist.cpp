#include "hotkey/x11/typist.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "desktop/key_code_typing.h"
#include "hotkey/x11/keymap.h"
#include "hotkey/x11/x11_log.h"

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include "hotkey/x11/xcb.h"
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

namespace quillon::x11 {

namespace {

// Why a spare key code must keep its symbol until the target has handled its presses: a client
// such as xterm (Xlib) notes a keymap change when it reads the notice from its connection, in
// bulk with whatever else is waiting there, and fetches the changed rows only at its next key
// lookup, as they are on the server then. A press still waiting in the target is therefore looked
// up with whatever row its code carries at that moment: given another symbol, or its empty row
// back, before the target got to the press, the code types the wrong character or nothing.
// A fixed pause after sending is no bound: on a busy machine the target falls seconds behind.
// So a code gets another symbol only once the target is seen idle (TargetWatch). Where it cannot
// be watched (a program of another machine, or one that names no process), the wait is a safe
// bound instead: the target handles at least kSlowestTargetEventsPerSecond key events a second
// once it has them and is at most kTargetLatency late; each event sent moves the time by which
// it has surely handled it.
constexpr double kSlowestTargetEventsPerSecond = 1000.0;
constexpr std::chrono::milliseconds kTargetLatency(1000);
// How long a watched target may stay busy before the codes change all the same, and how often
// it is looked at meanwhile.
constexpr std::chrono::seconds kBusyTargetLimit(30);
constexpr std::chrono::milliseconds kBusyTargetPoll(20);
// How long typing waits for the user to let go of Shift, Ctrl or Alt.
constexpr int kHeldKeysTimeoutMs = 1000;
constexpr int kPollMs = 10;

}  // namespace

Typist::Typist(xcb_connection_t* connection, std::int32_t deviceId)
    : connection_(connection), deviceId_(deviceId), target_(connection) {
    restoreTimer_.setSingleShot(true);
    QObject::connect(&restoreTimer_, &QTimer::timeout, [this] { restoreWhenUnused(); });
}

Typist::~Typist() {
    restoreKeymap();
}

void Typist::send(std::uint8_t keycode, bool up) {
    xcb_test_fake_input(connection_, up ? XCB_KEY_RELEASE : XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    const auto perEvent = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / kSlowestTargetEventsPerSecond));
    handledBy_ = std::max(handledBy_, Clock::now()) + perEvent;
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
    letGo(held);
}

void Typist::letGo(const std::vector<std::uint8_t>& keycodes) {
    for (std::uint8_t kc : keycodes)
        send(kc, true);
    xcb_flush(connection_);
}

void Typist::begin(const Keymap& keymap, const QString& text) {
    typing_ = true;
    shiftHeld_ = false;

    // Keys the user still holds would turn the text into shortcuts.
    waitForReleasedShiftKeys(keymap);

    // CapsLock off for the typing, so every character comes out as it is (ß would become ẞ).
    const auto stateCookie = xcb_xkb_get_state(connection_, static_cast<xcb_xkb_device_spec_t>(deviceId_));
    const auto controlCookie = xcb_get_keyboard_control(connection_);
    std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
        xcb_xkb_get_state_reply(connection_, stateCookie, nullptr), &std::free);
    // Auto-repeat off as well: the server repeats a key whose release reaches it late, and on a
    // busy machine a press and its release may be a second apart there.
    Reply<xcb_get_keyboard_control_reply_t> control(xcb_get_keyboard_control_reply(connection_, controlCookie, nullptr),
                                                    &std::free);
    repeatWasOn_ = control && control->global_auto_repeat != XCB_AUTO_REPEAT_MODE_OFF;
    if (repeatWasOn_)
        setAutoRepeat(false);
    lockWasOn_ = state && (state->lockedMods & XCB_MOD_MASK_LOCK);
    if (lockWasOn_)
        xcb_xkb_latch_lock_state(connection_, static_cast<xcb_xkb_device_spec_t>(deviceId_), XCB_MOD_MASK_LOCK, 0, 0, 0,
                                 0, 0, 0);
    groupCount_ = std::max<std::uint32_t>(1, keymap.groupCount());
    userGroup_ = keymap.activeGroup();
    userLockedGroup_ = state ? state->lockedGroup % groupCount_ : userGroup_;
    typingGroup_ = userGroup_;

    // The characters that no group has, in the order they come.
    spareNeeded_.clear();
    spareNext_ = 0;
    std::set<std::uint32_t> distinct;
    for (const char32_t c : text.toUcs4()) {
        if (keymap.find(c) || keymap.findInOtherGroup(c))
            continue;
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(c);
        if (keysym == XKB_KEY_NoSymbol)
            continue;
        spareNeeded_.push_back(keysym);
        distinct.insert(keysym);
    }
    if (spareNeeded_.empty())
        return;
    // The text presses spare key codes: from now on their restore waits for this program. A text
    // without such characters leaves the program that pressed them last in view.
    target_.follow();
    qCInfo(lcX11, "%zu characters of the text (%zu different) are on no key of the keymap: typed on %zu spare key codes",
           spareNeeded_.size(), distinct.size(), keymap.spareKeycodes().size());
    mapNextBatch(keymap, 0);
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
    if (repeatWasOn_)
        setAutoRepeat(true);
    repeatWasOn_ = false;
    if (typingGroup_ != userGroup_) {
        xcb_xkb_latch_lock_state(connection_, static_cast<xcb_xkb_device_spec_t>(deviceId_), 0, 0, 1,
                                 static_cast<std::uint8_t>(userLockedGroup_), 0, 0, 0);
        typingGroup_ = userGroup_;
    }
    typing_ = false;
    spareNeeded_.clear();
    xcb_flush(connection_);
    restoreBy_ = Clock::now() + kBusyTargetLimit;
    // Kept a moment, so a text typed right after finds its symbols in place.
    scheduleRestore(kTargetLatency);
}

void Typist::setAutoRepeat(bool on) {
    const std::uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
    xcb_change_keyboard_control(connection_, XCB_KB_AUTO_REPEAT_MODE, &mode);
}

void Typist::selectGroup(std::uint32_t group) {
    if (group == typingGroup_)
        return;
    // The user's held or latched group keys add to the locked group: the lock makes up the rest.
    const std::uint32_t fromKeys = (userGroup_ + groupCount_ - userLockedGroup_) % groupCount_;
    const std::uint32_t lock = (group + groupCount_ - fromKeys) % groupCount_;
    xcb_xkb_latch_lock_state(connection_, static_cast<xcb_xkb_device_spec_t>(deviceId_), 0, 0, 1,
                             static_cast<std::uint8_t>(lock), 0, 0, 0);
    typingGroup_ = group;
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
        // The user's level-3 key may be another key, or none, in the group typed in just before.
        if (keymap.level3Keycode(typingGroup_) != level3Held_)
            selectGroup(userGroup_);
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
    if (vk == VirtualKey::Shift)
        shiftHeld_ = !up;
    if (const std::uint8_t keycode = keymap.keycodeOf(vk)) {
        // The key was looked up in the user's group: typed in it unless it gives the same there.
        if (!up && !keymap.sameInGroups(keycode, typingGroup_, userGroup_, shiftHeld_, level3Held_ != 0))
            selectGroup(userGroup_);
        send(keycode, up);
    }
    flushIfIdle();
}

void Typist::typeOn(std::uint8_t keycode, std::uint8_t shiftBits, std::uint8_t shiftKey, std::uint8_t level3Key) {
    const std::uint8_t shift = (shiftBits & 1) ? shiftKey : 0;
    const std::uint8_t level3 = (shiftBits & 6) == 6 ? level3Key : 0;
    if (shift)
        send(shift, false);
    if (level3)
        send(level3, false);
    send(keycode, false);
    send(keycode, true);
    if (level3)
        send(level3, true);
    if (shift)
        send(shift, true);
    flushIfIdle();
}

void Typist::character(const Keymap& keymap, char32_t c) {
    if (const auto place = keymap.find(c)) {
        if (!keymap.sameInGroups(place->keycode, typingGroup_, userGroup_, place->shiftBits & 1,
                                 (place->shiftBits & 6) == 6))
            selectGroup(userGroup_);
        typeOn(place->keycode, place->shiftBits, keymap.keycodeOf(VirtualKey::Shift), keymap.level3Keycode(typingGroup_));
        return;
    }
    if (const auto other = keymap.findInOtherGroup(c)) {
        selectGroup(other->group);
        typeOn(other->place.keycode, other->place.shiftBits, keymap.keycodeOf(VirtualKey::Shift),
               keymap.level3Keycode(other->group));
        return;
    }
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(c);
    if (keysym == XKB_KEY_NoSymbol)
        return;
    // Where the text has got to among its spare characters.
    const auto at = std::find(spareNeeded_.begin() + static_cast<std::ptrdiff_t>(spareNext_), spareNeeded_.end(), keysym);
    const std::size_t position = at == spareNeeded_.end() ? spareNeeded_.size() : static_cast<std::size_t>(at - spareNeeded_.begin());
    if (at == spareNeeded_.end()) {
        // Outside a typing session, or a character the text did not announce: a batch of its own.
        spareNeeded_.push_back(keysym);
    }
    spareNext_ = position + 1;
    std::uint8_t keycode = borrowedFor(keysym);
    if (keycode == 0) {
        mapNextBatch(keymap, position);
        keycode = borrowedFor(keysym);
        if (keycode == 0)
            return;
    }
    send(keycode, false);
    send(keycode, true);
    borrowed_[keycode].handledBy = handledBy_;
    flushIfIdle();
    if (!typing_) {
        restoreBy_ = Clock::now() + kBusyTargetLimit;
        scheduleRestore(kTargetLatency);
    }
}

bool Typist::needsRowsFor(const Keymap& keymap, char32_t c) const {
    if (keymap.find(c) || keymap.findInOtherGroup(c) || keymap.spareKeycodes().empty())
        return false;
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(c);
    return keysym != XKB_KEY_NoSymbol && borrowedFor(keysym) == 0;
}

void Typist::prepareFor(const Keymap& keymap, char32_t c) {
    if (!needsRowsFor(keymap, c))
        return;
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(c);
    const auto at = std::find(spareNeeded_.begin() + static_cast<std::ptrdiff_t>(spareNext_), spareNeeded_.end(), keysym);
    const auto position = static_cast<std::size_t>(at - spareNeeded_.begin());
    // A character the text did not announce: a batch of its own, which character() finds then.
    if (at == spareNeeded_.end())
        spareNeeded_.push_back(keysym);
    mapNextBatch(keymap, position);
}

std::uint8_t Typist::borrowedFor(std::uint32_t keysym) const {
    for (const auto& [keycode, borrowed] : borrowed_)
        if (borrowed.keysym == keysym)
            return keycode;
    return 0;
}

void Typist::mapNextBatch(const Keymap& keymap, std::size_t from) {
    const std::vector<std::uint8_t>& spare = keymap.spareKeycodes();
    if (spare.empty()) {
        qCWarning(lcX11, "the keymap has no spare key code: characters on no key are left out");
        return;
    }
    // The symbols the text needs next, in order, as many as there are codes.
    std::vector<std::uint32_t> wanted;
    for (std::size_t i = from; i < spareNeeded_.size() && wanted.size() < spare.size(); ++i)
        if (std::find(wanted.begin(), wanted.end(), spareNeeded_[i]) == wanted.end())
            wanted.push_back(spareNeeded_[i]);

    // Codes that carry a wanted symbol keep it; the others are free, those never borrowed first,
    // then those whose symbol the target has surely looked up longest ago.
    std::vector<std::uint8_t> free;
    std::vector<std::uint8_t> reusable;
    for (std::uint8_t keycode : spare) {
        const auto it = borrowed_.find(keycode);
        if (it == borrowed_.end())
            free.push_back(keycode);
        else if (std::find(wanted.begin(), wanted.end(), it->second.keysym) == wanted.end())
            reusable.push_back(keycode);
    }
    std::stable_sort(reusable.begin(), reusable.end(), [&](std::uint8_t a, std::uint8_t b) {
        return borrowed_[a].handledBy < borrowed_[b].handledBy;
    });
    free.insert(free.end(), reusable.begin(), reusable.end());

    std::set<std::uint8_t> changed;
    Clock::time_point unused{};
    bool pressed = false;
    auto next = free.begin();
    for (std::uint32_t keysym : wanted) {
        if (borrowedFor(keysym))
            continue;
        if (next == free.end())
            break;
        const std::uint8_t keycode = *next++;
        if (const auto it = borrowed_.find(keycode); it != borrowed_.end() && it->second.handledBy != Clock::time_point{}) {
            unused = std::max(unused, it->second.handledBy + kTargetLatency);
            pressed = true;
        }
        // Never pressed with its new symbol yet.
        borrowed_[keycode] = {keysym, Clock::time_point{}};
        changed.insert(keycode);
    }
    if (changed.empty())
        return;
    if (pressed)
        waitForTarget(unused);
    writeRows(changed);
    xcb_flush(connection_);
}

// One request for the whole batch: every change of the keymap makes each client fetch the
// changed rows and the window manager grab its keys anew. XKB's SetMap writes one range of key
// codes, so the codes between the first and the last of ours go along with their rows as the
// server has them, read under a grab of the server, so that no other client's keymap change
// (setxkbmap) falls between the reading and the writing. Without the flag to recompute actions
// the server takes the rows as they are: the keys in between keep everything they had.
void Typist::writeRows(const std::set<std::uint8_t>& keycodes) {
    if (keycodes.empty())
        return;
    const std::uint8_t first = *keycodes.begin();
    const auto count = static_cast<std::uint8_t>(*keycodes.rbegin() - first + 1);
    const auto device = static_cast<xcb_xkb_device_spec_t>(deviceId_);
    const bool others = count > keycodes.size();
    if (others)
        xcb_grab_server(connection_);
    Reply<xcb_xkb_get_map_reply_t> map(
        xcb_xkb_get_map_reply(connection_,
                              xcb_xkb_get_map(connection_, device, 0, XCB_XKB_MAP_PART_KEY_SYMS, 0, 0, first, count, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                              nullptr),
        &std::free);
    const auto giveUp = [&] {
        if (others)
            xcb_ungrab_server(connection_);
        qCWarning(lcX11, "the X server did not tell the rows of key codes %u to %u: the spare key codes keep theirs",
                  first, first + count - 1);
    };
    if (!map || map->firstKeySym != first || map->nKeySyms != count)
        return giveUp();
    // The rows on the wire: per key code its key types, groups, width and symbol count, then the
    // symbols. Ours get one group of the two-level type, the symbol on both levels, so Shift
    // changes nothing; a returned code gets no group and no symbol.
    constexpr std::uint8_t kTwoLevelType = 1;
    const auto* in = static_cast<const std::uint8_t*>(xcb_xkb_get_map_map(map.get()));
    const auto* end = reinterpret_cast<const std::uint8_t*>(map.get()) + 32 + 4 * std::size_t{map->length};
    std::vector<std::uint8_t> rows;
    std::uint16_t totalSyms = 0;
    for (int keycode = first; keycode < first + count; ++keycode) {
        xcb_xkb_key_sym_map_t row;
        if (end - in < static_cast<std::ptrdiff_t>(sizeof row))
            return giveUp();
        std::memcpy(&row, in, sizeof row);
        const std::size_t symbolBytes = row.nSyms * sizeof(xcb_keysym_t);
        if (static_cast<std::size_t>(end - in) < sizeof row + symbolBytes)
            return giveUp();
        if (keycodes.contains(static_cast<std::uint8_t>(keycode))) {
            const auto borrowed = borrowed_.find(static_cast<std::uint8_t>(keycode));
            const bool ours = borrowed != borrowed_.end();
            const xcb_keysym_t symbol = ours ? borrowed->second.keysym : xcb_keysym_t{XCB_NO_SYMBOL};
            const xcb_keysym_t symbols[2] = {symbol, symbol};
            const std::uint8_t type = ours ? kTwoLevelType : 0;
            xcb_xkb_key_sym_map_t mine{{type, type, type, type},
                                       static_cast<std::uint8_t>(ours ? 1 : 0),
                                       static_cast<std::uint8_t>(ours ? 2 : 0),
                                       static_cast<std::uint16_t>(ours ? 2 : 0)};
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&mine);
            rows.insert(rows.end(), bytes, bytes + sizeof mine);
            bytes = reinterpret_cast<const std::uint8_t*>(symbols);
            rows.insert(rows.end(), bytes, bytes + mine.nSyms * sizeof(xcb_keysym_t));
            totalSyms = static_cast<std::uint16_t>(totalSyms + mine.nSyms);
        } else {
            rows.insert(rows.end(), in, in + sizeof row + symbolBytes);
            totalSyms = static_cast<std::uint16_t>(totalSyms + row.nSyms);
        }
        in += sizeof row + symbolBytes;
    }
    xcb_xkb_set_map(connection_, device, XCB_XKB_MAP_PART_KEY_SYMS, 0, map->minKeyCode, map->maxKeyCode, 0, 0, first,
                    count, totalSyms, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, rows.data());
    if (others)
        xcb_ungrab_server(connection_);
}

void Typist::waitForTarget(Clock::time_point unused) {
    xcb_flush(connection_);
    if (!target_.known()) {
        std::this_thread::sleep_until(unused);
        return;
    }
    const Clock::time_point limit = Clock::now() + kBusyTargetLimit;
    while (!target_.idle() && Clock::now() < limit)
        std::this_thread::sleep_for(kBusyTargetPoll);
}

void Typist::scheduleRestore(std::chrono::milliseconds after) {
    if (borrowed_.empty())
        return;
    if (!target_.known()) {
        Clock::time_point unused{};
        for (const auto& [keycode, borrowed] : borrowed_)
            unused = std::max(unused, borrowed.handledBy + kTargetLatency);
        after = std::max(after, std::chrono::ceil<std::chrono::milliseconds>(unused - Clock::now()));
    }
    restoreTimer_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, after.count())));
}

void Typist::restoreWhenUnused() {
    // A text typed since may have pressed the codes again.
    if (typing_)
        return;
    if (target_.known() && !target_.idle() && Clock::now() < restoreBy_) {
        scheduleRestore(kBusyTargetPoll * 5);
        return;
    }
    if (!target_.known()) {
        Clock::time_point unused{};
        for (const auto& [keycode, borrowed] : borrowed_)
            unused = std::max(unused, borrowed.handledBy + kTargetLatency);
        if (unused > Clock::now()) {
            scheduleRestore(std::chrono::milliseconds(0));
            return;
        }
    }
    restoreKeymap();
}

void Typist::forgetReplacedCodes() {
    if (borrowed_.empty())
        return;
    const std::uint8_t first = borrowed_.begin()->first;
    const std::uint8_t last = borrowed_.rbegin()->first;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, first, static_cast<std::uint8_t>(last - first + 1)),
            nullptr),
        &std::free);
    if (!mapping) {
        qCWarning(lcX11, "the X server did not tell the rows of the spare key codes: they are kept as ours");
        return;
    }
    const int width = mapping->keysyms_per_keycode;
    const xcb_keysym_t* rows = xcb_get_keyboard_mapping_keysyms(mapping.get());
    for (auto it = borrowed_.begin(); it != borrowed_.end();) {
        const xcb_keysym_t onServer = width > 0 ? rows[(it->first - first) * width] : XCB_NO_SYMBOL;
        if (onServer == it->second.keysym) {
            ++it;
            continue;
        }
        qCInfo(lcX11, "spare key code %u lost our symbol 0x%x to a keymap change (it carries 0x%x now)", it->first,
               it->second.keysym, onServer);
        it = borrowed_.erase(it);
    }
}

void Typist::restoreKeymap() {
    restoreTimer_.stop();
    forgetReplacedCodes();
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
