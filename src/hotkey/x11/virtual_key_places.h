#pragma once

#include <cstdint>
#include <span>

namespace quillon::x11 {

// Where a Windows virtual-key code lives on an X keyboard. Letters follow the layout (Z, $5A, is
// the key that types "z", wherever the layout puts it); digits and the punctuation keys
// ($BA-$E2) are the keys at their US positions; the rest are found by their keysym.
struct VirtualKeyPlace {
    std::uint8_t vk;
    std::uint32_t keysym;   // 0: by position only
    const char* position;   // XKB key name, or nullptr: by keysym only
    bool keysymFirst;       // true: the keysym decides, the position is the fallback
};

std::span<const VirtualKeyPlace> virtualKeyPlaces();

}  // namespace quillon::x11
