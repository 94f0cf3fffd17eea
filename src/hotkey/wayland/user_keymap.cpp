/*
 * Keeps the latest keymap, locked modifiers and group that the desktop has sent, and hands them
 * out on request. The constructor finds a connection, binds a seat through the registry and asks
 * it for a keyboard; the static handlers then write what arrives into latest_. They run while
 * roundtrip dispatches the private queue, so latest_ changes during the constructor and current().
 * If a setup step fails, the object stays usable and answers with what latest_ holds.
 */
#include "hotkey/wayland/user_keymap.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {
namespace {

// Version 4 adds nothing that matters here (repeat rates); later ones would need more handlers.
constexpr unsigned kSeatVersion = 4;

// Null for every platform name other than exactly "wayland"; the constructor then opens its own
// connection.
wl_display* qtDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// libwayland aborts when an event meets a null handler, so these exist though they do nothing. As
// onLeave resets nothing, the last group and locked modifiers stay in latest_ after the focus has
// gone.
void onEnter(void*, wl_keyboard*, unsigned, wl_surface*, wl_array*) {}
void onLeave(void*, wl_keyboard*, unsigned, wl_surface*) {}
void onKey(void*, wl_keyboard*, unsigned, unsigned, unsigned, unsigned) {}
void onRepeatInfo(void*, wl_keyboard*, int, int) {}

}  // namespace

UserKeymap::UserKeymap() {
    display_ = qtDisplay();
    if (display_ == nullptr) {
        display_ = wl_display_connect(nullptr);
        ownDisplay_ = display_ != nullptr;
    }
    if (display_ == nullptr) {
        qCWarning(waylandLog) << "user keymap: no Wayland connection; the keyboard layout stays unknown";
        return;
    }
    queue_ = wl_display_create_queue(display_);
    // A new proxy takes over the queue of the object it is made from. Going through the wrapper
    // puts the registry, and with it the seat and the keyboard, on queue_ from birth; setting the
    // queue afterwards would leave a gap in which Qt could dispatch their events from the default
    // queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    static const wl_registry_listener registryListener = {&UserKeymap::onGlobal, &UserKeymap::onGlobalRemove};
    wl_registry_add_listener(registry_, &registryListener, this);
    // The round trip runs onGlobal for the globals on offer, so seat_ can be judged only after it.
    if (!roundtrip() || seat_ == nullptr) {
        qCWarning(waylandLog) << "user keymap: the desktop offers no seat; the keyboard layout stays unknown";
        return;
    }
    keyboard_ = wl_seat_get_keyboard(seat_);
    static const wl_keyboard_listener keyboardListener = {&UserKeymap::onKeymap, &onEnter,  &onLeave, &onKey,
                                                          &UserKeymap::onModifiers, &onRepeatInfo};
    wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
    // Gives the first keymap the chance to reach onKeymap before the constructor returns.
    roundtrip();
}

UserKeymap::~UserKeymap() {
    release();
}

// Objects go before the queue they are attached to, and the queue before the connection. The flush
// sends the buffered release of the keyboard, and Qt's connection is left open because Qt owns it.
void UserKeymap::release() {
    if (keyboard_ != nullptr)
        wl_keyboard_release(keyboard_);
    if (seat_ != nullptr)
        wl_seat_destroy(seat_);
    if (registry_ != nullptr)
        wl_registry_destroy(registry_);
    if (display_ != nullptr)
        wl_display_flush(display_);
    if (queue_ != nullptr)
        wl_event_queue_destroy(queue_);
    if (ownDisplay_)
        wl_display_disconnect(display_);
    keyboard_ = nullptr;
    seat_ = nullptr;
    registry_ = nullptr;
    queue_ = nullptr;
    display_ = nullptr;
}

bool UserKeymap::roundtrip() {
    if (wl_display_roundtrip_queue(display_, queue_) >= 0)
        return true;
    qCWarning(waylandLog) << "user keymap: the connection to the desktop broke, error" << wl_display_get_error(display_);
    return false;
}

// If the round trip fails, the last known state is still the answer.
LiveKeymap UserKeymap::current() {
    if (queue_ != nullptr)
        roundtrip();
    return latest_;
}

void UserKeymap::onGlobal(void* data, wl_registry* registry, unsigned name, const char* interface, unsigned version) {
    auto* self = static_cast<UserKeymap*>(data);
    // The first seat announced wins. Binding above the offered version is a protocol error, hence
    // the minimum: an offer of 7 binds 4, an offer of 3 binds 3.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr)
        self->seat_ = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
}

void UserKeymap::onGlobalRemove(void*, wl_registry*, unsigned) {}

void UserKeymap::onKeymap(void* data, wl_keyboard*, unsigned format, int fd, unsigned size) {
    auto* self = static_cast<UserKeymap*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        qCWarning(waylandLog) << "user keymap: the desktop sent a keymap in format" << format << "that is not XKB";
        ::close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (text == MAP_FAILED) {
        qCWarning(waylandLog) << "user keymap: cannot read the desktop's keymap:" << std::strerror(errno);
        return;
    }
    const auto* begin = static_cast<const char*>(text);
    // The size counts the closing NUL, which strnlen drops: 5 bytes holding "abcd" and a NUL give
    // 4 characters. It also stops at size if no NUL comes. The early returns above leave the
    // previous keymap in place.
    self->latest_.keymap.assign(begin, strnlen(begin, size));
    munmap(text, size);
}

// Keys held down and latched modifiers are passed over; what is kept is the state that outlasts a
// key press.
void UserKeymap::onModifiers(void* data, wl_keyboard*, unsigned, unsigned, unsigned, unsigned locked, unsigned group) {
    auto* self = static_cast<UserKeymap*>(data);
    self->latest_.lockedModifiers = locked;
    self->latest_.group = group;
}

}  // namespace quillon::wayland
