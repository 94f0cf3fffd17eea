#include "hotkey/wayland/virtual_keyboard.h"

#include "desktop/character_names.h"
#include "desktop/keyboard_output.h"
#include "hotkey/wayland/client_queues.h"
#include "hotkey/wayland/key_plan.h"
#include "hotkey/wayland/typing_pace.h"
#include "hotkey/wayland/wayland_log.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillon::wayland {
namespace {

// Batches sent before the desktop has answered for the earlier ones: the desktop finds work
// whenever it runs, even on a busy machine where each wake-up costs milliseconds. The queues the
// pace looks at lag behind by at most this many batches: some 45 KB of the kernel's accounting
// towards the target (a batch's 4.8 KB of events cost about 7 KB), well within the half it leaves.
constexpr std::uint32_t kBatchesInFlight = 6;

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

void VirtualKeyboard::connectionLost() {
    throw VirtualKeyboardError(QStringLiteral("Die Verbindung zum Desktop ist abgerissen (Fehler %1): "
                                              "der Text wurde nicht vollständig getippt.")
                                   .arg(wl_display_get_error(display_))
                                   .toStdString());
}

void VirtualKeyboard::roundtrip() {
    if (wl_display_roundtrip(display_) < 0) connectionLost();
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

void VirtualKeyboard::type(const QString& text, const std::function<bool()>& stopAsked) {
    const std::u32string characters = codePointsOf(text);
    const auto plan = planKeys(characters);
    if (!plan.untypable.empty()) {
        qCWarning(waylandLog) << "characters no key stands for are left out:"
                              << QString::fromStdU32String(plan.untypable);
    }
    // One key per character that is typed, in the text's order.
    std::u32string keyed;
    std::ranges::copy_if(characters, std::back_inserter(keyed),
                         [&plan](char32_t c) { return plan.untypable.find(c) == std::u32string::npos; });
    const auto stopped = [&stopAsked] { return stopAsked && stopAsked(); };
    std::size_t sent = 0;
    const auto batchesBefore = batchesSent_;
    const std::string socketPath = waylandSocketPath();
    TypingPace pace(
            [&socketPath]() -> std::optional<std::vector<ClientQueue>> {
                if (socketPath.empty()) return std::nullopt;
                return readClientQueues(socketPath);
            },
            {[] { return std::chrono::steady_clock::now(); },
             [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }},
            stopped);
    for (const auto& part : plan.parts) {
        uploadKeymap(part.keymap);
        for (std::size_t first = 0; first < part.keys.size(); first += TypingPace::kBatchCharacters) {
            awaitBatches(kBatchesInFlight);
            if (!pace.awaitRoom()) {
                throw VirtualKeyboardError(
                        "Das Programm im Vordergrund nimmt seit zehn Sekunden keine Tasten mehr an: "
                        "der Text wurde nicht vollständig getippt.");
            }
            if (stopped()) {
                // Each key went out pressed and released: none is held. The box comes once the
                // desktop has passed on every key it got, so that it names the last that arrives.
                roundtrip();
                throw TypingStopped(sent, keyed.size(), keyed[sent]);
            }
            const auto end = std::min(part.keys.size(), first + TypingPace::kBatchCharacters);
            for (std::size_t i = first; i < end; ++i) {
                sendKey(part.keys[i], WL_KEYBOARD_KEY_STATE_PRESSED);
                sendKey(part.keys[i], WL_KEYBOARD_KEY_STATE_RELEASED);
            }
            sent += end - first;
            sendBatchEnd();
        }
    }
    roundtrip();
    qCDebug(waylandLog) << text.size() << "characters typed in" << batchesSent_ - batchesBefore << "batches; waited"
                        << pace.waited().count() << "ms for the program in front";
}

// Each batch ends with a sync request: its answer says that the desktop has passed the batch on.
void VirtualKeyboard::sendBatchEnd() {
    static const wl_callback_listener listener = {&VirtualKeyboard::onBatchDone};
    wl_callback_add_listener(wl_display_sync(display_), &listener, this);
    ++batchesSent_;
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) connectionLost();
}

void VirtualKeyboard::onBatchDone(void* data, wl_callback* callback, std::uint32_t /*serial*/) {
    ++static_cast<VirtualKeyboard*>(data)->batchesDone_;
    wl_callback_destroy(callback);
}

void VirtualKeyboard::awaitBatches(std::uint32_t inFlight) {
    while (batchesSent_ - batchesDone_ > inFlight) {
        if (wl_display_dispatch(display_) < 0) connectionLost();
    }
}

}  // namespace quillon::wayland
