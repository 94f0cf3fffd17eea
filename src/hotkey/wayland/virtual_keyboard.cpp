#include "hotkey/wayland/virtual_keyboard.h"

#include "desktop/character_names.h"
#include "hotkey/wayland/key_plan.h"
#include "hotkey/wayland/wayland_log.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace quillon::wayland {
namespace {

// About 80 characters fill the desktop's 4 KiB buffer towards the target; at this pace the target
// may stall for 80 ms without losing its connection.
constexpr auto kCharacterInterval = std::chrono::milliseconds(1);

VirtualKeyboardError keymapFileError(int error) {
    return VirtualKeyboardError(QStringLiteral("Die Tastaturbelegung zum Tippen lässt sich nicht anlegen: %1")
                                        .arg(QString::fromLocal8Bit(std::strerror(error)))
                                        .toStdString());
}

// The keymap goes to the desktop as a file: an anonymous one in memory, NUL-terminated.
int keymapFile(const std::string& keymap) {
    const int fd = memfd_create("quillon-keymap", MFD_CLOEXEC);
    if (fd < 0)
        throw keymapFileError(errno);
    const std::size_t size = keymap.size() + 1;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, keymap.c_str() + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            throw keymapFileError(error);
        }
        written += static_cast<std::size_t>(n);
    }
    return fd;
}

}  // namespace

VirtualKeyboard::VirtualKeyboard() {
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
        throw VirtualKeyboardError("Keine Wayland-Sitzung gefunden: ohne sie kann Quillon hier nicht tippen.");
    }
    static const wl_registry_listener listener = {&VirtualKeyboard::onGlobal, &VirtualKeyboard::onGlobalRemove};
    try {
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &listener, this);
        roundtrip();
        if (manager_ == nullptr || seat_ == nullptr) {
            throw VirtualKeyboardError(
                "Dieser Desktop bietet keine virtuelle Tastatur (zwp_virtual_keyboard_v1): "
                "Quillon kann hier nicht tippen.");
        }
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
        roundtrip();
    } catch (...) {
        release();
        throw;
    }
}

VirtualKeyboard::~VirtualKeyboard() { release(); }

void VirtualKeyboard::release() {
    if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (manager_ != nullptr) zwp_virtual_keyboard_manager_v1_destroy(manager_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
    keyboard_ = nullptr;
    manager_ = nullptr;
    seat_ = nullptr;
    registry_ = nullptr;
    display_ = nullptr;
}

void VirtualKeyboard::onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                                                              const char* interface, std::uint32_t /*version*/) {
    auto* self = static_cast<VirtualKeyboard*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
        self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void VirtualKeyboard::onGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

void VirtualKeyboard::roundtrip() {
    if (wl_display_roundtrip(display_) < 0) {
        throw VirtualKeyboardError(QStringLiteral("Die Verbindung zum Desktop ist abgerissen (Fehler %1): "
                                                  "der Text wurde nicht vollständig getippt.")
                                       .arg(wl_display_get_error(display_))
                                       .toStdString());
    }
}

// The protocol has no acknowledgement of a keymap: the round trip proves that the desktop has
// handled the upload before the first key goes out (the keyboard's creation was proved the same
// way), so the focused program gets the keymap ahead of the keys.
void VirtualKeyboard::uploadKeymap(const std::string& keymap) {
    const int fd = keymapFile(keymap);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(keymap.size() + 1));
    roundtrip();  // the request went out with a copy of the file
    ::close(fd);
}

void VirtualKeyboard::sendKey(std::uint32_t key, std::uint32_t state) {
    zwp_virtual_keyboard_v1_key(keyboard_, ++clock_, key, state);  // times need only increase
}

void VirtualKeyboard::type(const QString& text) {
    const auto plan = planKeys(codePointsOf(text));
    if (!plan.untypable.empty()) {
        qCWarning(waylandLog) << "characters no key stands for are left out:"
                              << QString::fromStdU32String(plan.untypable);
    }
    for (const auto& part : plan.parts) {
        uploadKeymap(part.keymap);
        // The keys are paced: sent all at once they overflow the buffer towards the desktop or
        // the desktop's buffer towards the target, and the desktop then drops that connection
        // (the target loses its connection). A round trip per character keeps the desktop level;
        // the pause keeps a target that is busy for a moment within its buffer.
        auto next = std::chrono::steady_clock::now();
        for (const auto key : part.keys) {
            std::this_thread::sleep_until(next);
            next = std::chrono::steady_clock::now() + kCharacterInterval;
            sendKey(key, WL_KEYBOARD_KEY_STATE_PRESSED);
            sendKey(key, WL_KEYBOARD_KEY_STATE_RELEASED);
            roundtrip();
        }
    }
}

}  // namespace quillon::wayland
