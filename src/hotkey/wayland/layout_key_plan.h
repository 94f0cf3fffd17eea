#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::wayland {

// The user's keyboard as the desktop applies it to keys sent by code: the keymap in XKB text
// format, and the locked modifiers and the active group (layout) of the moment.
struct LiveKeymap {
    std::string keymap;
    std::uint32_t lockedModifiers = 0;
    std::uint32_t group = 0;
};

// One key event for the desktop: an evdev key code (XKB key code minus 8), pressed or released,
// and the character it belongs to.
struct KeyCodeEvent {
    std::uint32_t evdevCode = 0;
    bool pressed = false;
    char32_t character = 0;
    bool operator==(const KeyCodeEvent&) const = default;
};

struct LayoutKeyPlan {
    // Per character: the level keys it needs (Shift, then AltGr, then level 5) pressed, its key
    // pressed and released, the level keys released in reverse order; a character only a dead
    // key makes gets two such strokes, the dead key and then space or the dead key again.
    // Locking keys are never touched, so the user's locks and group stay as they were.
    std::vector<KeyCodeEvent> events;
    // Per typed character, in order: the index in events just past its last event.
    std::vector<std::size_t> characterEnds;
    // Characters no key of the active group produces, each once, in the text's order; they have
    // no events.
    std::u32string untypable;
    // False when the keymap could not be compiled: then every character is untypable.
    bool keymapUsable = true;
};

// The locale whose compose table the user's programs read, looked up as they do: LC_ALL, LC_CTYPE,
// LANG, else "C".
std::string composeLocaleInForce();

// Plans text (CR as Return) against the user's live keymap. A character no key makes is typed
// with a dead key where the compose table of composeLocale makes it from the dead key and space,
// or from the dead key pressed twice (^ ` ´ on German keyboards); no other composed sequence is
// used, and a character a key makes is never typed with a dead key. An empty composeLocale uses
// no dead key.
LayoutKeyPlan planLayoutKeys(const LiveKeymap& keyboard, std::u32string_view text,
                             const std::string& composeLocale = composeLocaleInForce());

}  // namespace quillon::wayland

namespace quillon::wayland {

// Where the live keymap comes from: the desktop (UserKeymap), or a test.
class KeymapSource {
public:
    virtual ~KeymapSource() = default;
    // The keymap and state as last reported; an empty keymap when the desktop gave none.
    virtual LiveKeymap current() = 0;
};

}  // namespace quillon::wayland
