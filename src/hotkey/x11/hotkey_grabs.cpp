#include "hotkey/x11/hotkey_grabs.h"

#include <QMetaObject>
#include <array>
#include <cstdlib>

#include "desktop/hotkeys.h"
#include "hotkey/x11/keymap.h"

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include <xcb/xcb.h>

namespace quillon::x11 {

namespace {

// The state bits a grab or a press is compared on; pointer buttons and the lock keys vary freely.
constexpr std::uint16_t kModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                        XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

// The combination with CapsLock and NumLock on as well, so the locks never disable it.
std::array<std::uint16_t, 4> withLocks(std::uint16_t mask, std::uint16_t numLock) {
    return {mask, static_cast<std::uint16_t>(mask | XCB_MOD_MASK_LOCK), static_cast<std::uint16_t>(mask | numLock),
            static_cast<std::uint16_t>(mask | XCB_MOD_MASK_LOCK | numLock)};
}

}  // namespace

HotKeyGrabs::HotKeyGrabs(xcb_connection_t* connection, std::uint32_t root) : connection_(connection), root_(root) {}

HotKeyGrabs::~HotKeyGrabs() {
    for (const Registration& r : registrations_)
        if (r.keycode)
            ungrab(r.keycode, r.mask, r.numLock);
    xcb_flush(connection_);
}

std::uint16_t HotKeyGrabs::maskFor(quint32 modifiers, const Keymap& keymap) const {
    std::uint16_t mask = 0;
    if (modifiers & Modifier::Control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Modifier::Shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Modifier::Alt)
        mask |= keymap.altMask();
    return mask;
}

bool HotKeyGrabs::grab(std::uint8_t keycode, std::uint16_t mask, std::uint16_t numLock) {
    const auto variants = withLocks(mask, numLock);
    xcb_void_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_grab_key_checked(connection_, 0, root_, variants[i], keycode, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC);
    bool granted[4];
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        xcb_generic_error_t* error = xcb_request_check(connection_, cookies[i]);
        granted[i] = error == nullptr;
        all = all && granted[i];
        std::free(error);
    }
    if (!all) {
        // Undone before the caller hears of the failure, so the combination is free again then.
        for (int i = 0; i < 4; ++i)
            if (granted[i])
                std::free(xcb_request_check(connection_, xcb_ungrab_key_checked(connection_, keycode, root_, variants[i])));
    }
    return all;
}

void HotKeyGrabs::ungrab(std::uint8_t keycode, std::uint16_t mask, std::uint16_t numLock) {
    for (std::uint16_t variant : withLocks(mask, numLock))
        xcb_ungrab_key(connection_, keycode, root_, variant);
}

bool HotKeyGrabs::heldByUs(std::uint8_t keycode, std::uint16_t mask, quint32 modifiers, quint32 virtualKey) const {
    for (const Registration& r : registrations_) {
        if (r.modifiers == modifiers && r.virtualKey == virtualKey)
            return true;
        if (keycode && r.keycode == keycode && r.mask == mask)
            return true;
    }
    return false;
}

bool HotKeyGrabs::add(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey, const Keymap& keymap) {
    const std::uint16_t mask = maskFor(modifiers, keymap);
    const std::uint8_t keycode = virtualKey < 256 ? keymap.keycodeOf(static_cast<std::uint8_t>(virtualKey)) : 0;
    if (heldByUs(keycode, mask, modifiers, virtualKey))
        return false;
    // A virtual key that is on no key of the layout (key code 0 of a new settings file, say) is
    // registered all the same; it is grabbed once a keymap has it.
    if (keycode && !grab(keycode, mask, keymap.numLockMask()))
        return false;
    registrations_.push_back({window, id, modifiers, virtualKey, keycode, mask, keymap.numLockMask()});
    xcb_flush(connection_);
    return true;
}

void HotKeyGrabs::follow(const Keymap& keymap) {
    for (Registration& r : registrations_) {
        const std::uint8_t keycode =
            r.virtualKey < 256 ? keymap.keycodeOf(static_cast<std::uint8_t>(r.virtualKey)) : 0;
        const std::uint16_t mask = maskFor(r.modifiers, keymap);
        if (keycode == r.keycode && mask == r.mask && keymap.numLockMask() == r.numLock)
            continue;
        if (r.keycode)
            ungrab(r.keycode, r.mask, r.numLock);
        r.keycode = 0;
        r.down = false;
        r.mask = mask;
        r.numLock = keymap.numLockMask();
        // Another client may hold the combination on the new key: then this one stays silent.
        if (keycode && grab(keycode, mask, r.numLock))
            r.keycode = keycode;
    }
    xcb_flush(connection_);
}

bool HotKeyGrabs::handleKeyEvent(const void* event) {
    const auto* key = static_cast<const xcb_key_press_event_t*>(event);
    const bool press = (key->response_type & 0x7F) == XCB_KEY_PRESS;
    if (key->event != root_)
        return false;
    for (Registration& r : registrations_) {
        if (!r.keycode || r.keycode != key->detail)
            continue;
        if (!press) {
            // Released: whatever the modifiers are by now, the next press counts again.
            if (!r.down)
                continue;
            r.down = false;
            r.releaseTime = key->time;
            return true;
        }
        const std::uint16_t state = key->state & kModifierBits & ~r.numLock;
        if (state != r.mask)
            continue;
        // Auto-repeat: presses while held, or a release and press of the same instant.
        const bool repeat = r.down || (r.releaseTime != 0 && r.releaseTime == key->time);
        r.down = true;
        if (!repeat && r.window) {
            const quint16 id = r.id;
            QPointer<QWidget> window = r.window;
            QMetaObject::invokeMethod(
                r.window,
                [window, id] {
                    if (auto* receiver = dynamic_cast<HotKeyReceiver*>(window.data()))
                        receiver->WMHotKey(id);
                },
                Qt::QueuedConnection);
        }
        return true;
    }
    return false;
}

}  // namespace quillon::x11
