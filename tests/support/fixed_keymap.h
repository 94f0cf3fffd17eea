#pragma once

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <QString>

#include <cstdlib>
#include <memory>
#include <string>

#include "hotkey/wayland/layout_key_plan.h"

namespace quillon::test {

// Caps Lock is the second of the eight real modifiers in every XKB keymap.
inline constexpr std::uint32_t kCapsLockMask = 1u << 1;

// A user's keyboard from the system's keyboard descriptions, by layout names as setxkbmap takes
// them ("de", "us,de"), with the given active group and locks.
inline wayland::LiveKeymap keymapOf(const char* layouts, std::uint32_t group = 0, std::uint32_t locked = 0) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref);
    const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
            xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
    if (!keymap)
        return {};
    char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    wayland::LiveKeymap live{text, locked, group};
    std::free(text);
    return live;
}

// The desktop's keyboard as the test sets it.
class FixedKeymap : public wayland::KeymapSource {
public:
    explicit FixedKeymap(wayland::LiveKeymap keymap) : keymap_(std::move(keymap)) {}
    wayland::LiveKeymap current() override { return keymap_; }

private:
    wayland::LiveKeymap keymap_;
};

// The locale of the unit tests' user, whatever the machine's: its compose table is X's.
inline constexpr const char* kComposeLocale = "de_DE.UTF-8";

// What a program receives from key events sent by code, the desktop applying keyboard to them and
// the program composing with the table of composeLocale as libxkbcommon does: the text of every
// key pressed other than the level keys, and what the finished sequences make.
inline std::u32string receivedText(const wayland::LiveKeymap& keyboard,
                                   const std::vector<wayland::KeyCodeEvent>& events,
                                   const char* composeLocale = kComposeLocale) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
            xkb_keymap_new_from_string(context.get(), keyboard.keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                       XKB_KEYMAP_COMPILE_NO_FLAGS),
            xkb_keymap_unref);
    std::unique_ptr<xkb_compose_table, decltype(&xkb_compose_table_unref)> table(
            xkb_compose_table_new_from_locale(context.get(), composeLocale, XKB_COMPOSE_COMPILE_NO_FLAGS),
            xkb_compose_table_unref);
    std::u32string text;
    if (!keymap || !table)
        return text;
    std::unique_ptr<xkb_compose_state, decltype(&xkb_compose_state_unref)> compose(
            xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS), xkb_compose_state_unref);
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()), xkb_state_unref);
    xkb_state_update_mask(state.get(), 0, 0, keyboard.lockedModifiers, 0, 0, keyboard.group);
    for (const auto& event : events) {
        const xkb_keycode_t key = event.evdevCode + 8;
        if (event.pressed) {
            // Level keys leave the sequence as it is.
            xkb_compose_state_feed(compose.get(), xkb_state_key_get_one_sym(state.get(), key));
            switch (xkb_compose_state_get_status(compose.get())) {
            case XKB_COMPOSE_NOTHING:
                if (const char32_t c = xkb_state_key_get_utf32(state.get(), key); c != 0)
                    text += c;
                break;
            case XKB_COMPOSE_COMPOSED: {
                char utf8[64];
                xkb_compose_state_get_utf8(compose.get(), utf8, sizeof utf8);
                text += QString::fromUtf8(utf8).toStdU32String();
                xkb_compose_state_reset(compose.get());
                break;
            }
            case XKB_COMPOSE_CANCELLED:
                xkb_compose_state_reset(compose.get());
                break;
            case XKB_COMPOSE_COMPOSING:
                break;
            }
        }
        xkb_state_update_key(state.get(), key, event.pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    }
    return text;
}

}  // namespace quillon::test
