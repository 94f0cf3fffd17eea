// Stands in for the user's keyboard and mouse on a headless KWin, which has neither: KWin's own
// fake input, which goes through the desktop's input handling like a real device (global
// shortcuts included) with the layout the desktop has set. Reads the lines of
// user_input_line.h from standard input and answers each with "done", a click first with the time
// of its press; "ready" once set up.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "fake-input-client-protocol.h"
#include "user_input_line.h"

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;

void onGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void key(std::uint32_t code, bool pressed) {
    org_kde_kwin_fake_input_keyboard_key(fakeInput, code, pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                                   : WL_KEYBOARD_KEY_STATE_RELEASED);
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    static const wl_registry_listener listener = {onGlobal, onGlobalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, nullptr);
    wl_display_roundtrip(display);
    if (fakeInput == nullptr) {
        std::fprintf(stderr, "the desktop offers no fake input (version 4)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "quillon ring", "the ring's keyboard and mouse");
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::cout << "ready" << std::endl;

    std::string text;
    while (std::getline(std::cin, text)) {
        const auto line = quillon::test::parseUserInputLine(text);
        if (!line) {
            std::fprintf(stderr, "not understood: %s\n", text.c_str());
            return 2;
        }
        std::string pressed;
        if (!line->screenshot.empty()) {
            std::fprintf(stderr, "no screenshots on this desktop\n");
        } else if (line->click) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(line->x),
                                                            wl_fixed_from_double(line->y));
            pressed = quillon::test::pressedLine();
            org_kde_kwin_fake_input_button(fakeInput, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
            org_kde_kwin_fake_input_button(fakeInput, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            for (std::uint32_t held : line->heldKeys)
                key(held, true);
            key(line->key, true);
            key(line->key, false);
            for (auto held = line->heldKeys.rbegin(); held != line->heldKeys.rend(); ++held)
                key(*held, false);
        }
        if (wl_display_roundtrip(display) < 0)
            return 1;
        if (!pressed.empty())
            std::cout << pressed << std::endl;
        std::cout << "done" << std::endl;
    }
    wl_display_disconnect(display);
    return 0;
}
