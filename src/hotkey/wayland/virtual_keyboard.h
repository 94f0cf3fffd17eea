#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

struct wl_callback;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace quillon::wayland {

// The desktop cannot be reached or offers no virtual keyboard; the message is German.
class VirtualKeyboardError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Types texts into the focused window of a wlroots desktop (sway, Hyprland, labwc, river,
// wayfire) through a virtual keyboard on a connection of its own. Each text brings a keymap
// holding exactly its characters, so every character arrives as it is whatever the user's
// layout, and the user's own keyboard keeps its keymap.
class VirtualKeyboard {
  public:
    // Connects to the desktop that WAYLAND_DISPLAY names; throws VirtualKeyboardError.
    VirtualKeyboard();
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // Types text (CR as Return) and returns once the desktop has taken every key. Characters
    // that no key can stand for are left out, with one log line; a lost connection throws, and
    // so does a focused program that stops reading its keys for ten seconds (what came before
    // has been typed, nothing after it is sent). stopAsked is asked before each batch and while
    // the program in front is waited for: once it answers true, no further key goes out, and
    // TypingStopped says how far the text got once the desktop has taken what went before.
    void type(const QString& text, const std::function<bool()>& stopAsked = {});

  private:
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                                              const char* interface, std::uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void release();
    void uploadKeymap(const std::string& keymap);
    void sendKey(std::uint32_t key, std::uint32_t state);
    void roundtrip();
    [[noreturn]] void connectionLost();
    void sendBatchEnd();
    void awaitBatches(std::uint32_t inFlight);
    static void onBatchDone(void* data, wl_callback* callback, std::uint32_t serial);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    std::uint32_t clock_ = 0;
    std::uint32_t batchesSent_ = 0;  // batches that ended with a sync request
    std::uint32_t batchesDone_ = 0;  // of those, the ones the desktop has answered
};

}  // namespace quillon::wayland
