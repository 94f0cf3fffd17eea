#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::wayland {

// X programs under XWayland see no key code above 255, and the codes below 9 are reserved, so
// one keymap holds at most this many characters; a text with more distinct characters is typed
// in parts, each with a keymap of its own.
inline constexpr std::size_t kMaxKeysPerKeymap = 247;

// One part of a text: a keymap that holds exactly the part's distinct characters, one key each
// on the first level (so no shift key is ever needed), and the keys that type the part.
struct KeymapPart {
    std::string keymap;                 // XKB text format, as the virtual keyboard takes it
    std::vector<std::uint32_t> keys;    // evdev key code per character, in the text's order
};

struct KeyPlan {
    std::vector<KeymapPart> parts;
    // Code points that no keysym stands for (lone surrogates, noncharacters, beyond U+10FFFF):
    // they cannot be typed and are left out, each listed once.
    std::u32string untypable;
};

// The keysym that types c: CR is the Return key, every other character the keysym that stands
// for it; 0 (no symbol) for code points that none stands for.
std::uint32_t keysymFor(char32_t c);

// CR is the Return key; every other character is the keysym that stands for it.
KeyPlan planKeys(std::u32string_view text);

// The code points of text that no keysym stands for, each once: what planKeys leaves out.
std::u32string untypableCodePoints(std::u32string_view text);

}  // namespace quillon::wayland
