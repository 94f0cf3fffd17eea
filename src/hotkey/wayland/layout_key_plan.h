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
    // pressed and released, the level keys released in reverse order. Locking keys are never
    // touched, so the user's locks and group stay as they were.
    std::vector<KeyCodeEvent> events;
    // Per typed character, in order: the index in events just past its last event.
    std::vector<std::size_t> characterEnds;
    // Characters no key of the active group produces, each once, in the text's order; they have
    // no events.
    std::u32string untypable;
    // False when the keymap could not be compiled: then every character is untypable.
    bool keymapUsable = true;
};

// Plans text (CR as Return) against the user's live keymap. A dead key is never used: what it
// makes depends on the target program's compose table.
LayoutKeyPlan planLayoutKeys(const LiveKeymap& keyboard, std::u32string_view text);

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
