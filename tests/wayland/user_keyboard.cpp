// Stands in for the user's own keyboard on a headless sway, which has none: a virtual keyboard
// with the keymap of a layout (evdev rules), kept for the whole session. It presses the evdev key
// codes read from standard input, one per line, and answers each with "done"; "ready" when it is
// set up. A line "ctrl+KEY" ("alt+KEY") presses KEY while the left Ctrl (Alt) key is held. It also plugs in a mouse
// (a virtual pointer), so that the seat has a pointer and sway's cursor commands reach programs. With it the seat has a keyboard before any target starts, as on a real desktop, and the
// ring sees what the user's layout gives before and after Quillon typed.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

// A key held while another is pressed: its evdev code and its modifier bit. Control is the third
// modifier and Alt the fourth (Mod1) of every keymap made from the evdev rules.
struct HeldKey {
    const char* prefix;
    std::uint32_t key;
    std::uint32_t mask;
};
constexpr HeldKey kHeldKeys[] = {{"ctrl+", 29, 1U << 2}, {"alt+", 56, 1U << 3}};

wl_seat* seat = nullptr;
zwp_virtual_keyboard_manager_v1* manager = nullptr;
zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;

void onGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

std::string layoutKeymap(const char* layout) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return {};
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string result = text;
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LAYOUT\n", argv[0]);
        return 2;
    }
    const std::string keymap = layoutKeymap(argv[1]);
    wl_display* display = wl_display_connect(nullptr);
    if (keymap.empty() || display == nullptr) {
        std::fprintf(stderr, "no layout %s or no Wayland display\n", argv[1]);
        return 1;
    }
    static const wl_registry_listener listener = {onGlobal, onGlobalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, nullptr);
    wl_display_roundtrip(display);
    if (seat == nullptr || manager == nullptr || pointerManager == nullptr) {
        std::fprintf(stderr, "the desktop offers no virtual keyboard or pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager, seat);
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    const int fd = memfd_create("user-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, keymap.c_str(), keymap.size() + 1) != static_cast<ssize_t>(keymap.size() + 1))
        return 1;
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(keymap.size() + 1));
    if (wl_display_roundtrip(display) < 0)
        return 1;
    close(fd);
    std::cout << "ready" << std::endl;

    std::uint32_t time = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        const HeldKey* held = nullptr;
        for (const HeldKey& candidate : kHeldKeys) {
            if (line.starts_with(candidate.prefix))
                held = &candidate;
        }
        const auto key = static_cast<std::uint32_t>(std::stoul(held ? line.substr(std::strlen(held->prefix)) : line));
        // The desktop takes a virtual keyboard's modifier state as the keyboard states it, not
        // from its keys: the held key is stated as well.
        if (held) {
            zwp_virtual_keyboard_v1_key(keyboard, ++time, held->key, WL_KEYBOARD_KEY_STATE_PRESSED);
            zwp_virtual_keyboard_v1_modifiers(keyboard, held->mask, 0, 0, 0);
        }
        zwp_virtual_keyboard_v1_key(keyboard, ++time, key, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(keyboard, ++time, key, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (held) {
            zwp_virtual_keyboard_v1_key(keyboard, ++time, held->key, WL_KEYBOARD_KEY_STATE_RELEASED);
            zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
        }
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::cout << "done" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
