#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

struct xcb_connection_t;

namespace quillon::x11 {

// Where a character is typed: the key code and the layout lookup's shift bits (1 Shift, 6 the level-3
// shift key, as Windows reports the right-hand Alt key's characters, 7 both).
struct KeyPlace {
    std::uint8_t keycode;
    std::uint8_t shiftBits;
};

// The X server's keyboard as it is now, in the active layout group: which key types which
// character, which key code a virtual-key code means, and the spare key codes that carry no
// symbol. Built once per keymap; a changed keymap or layout needs a new one.
class Keymap {
public:
    // Reads the keymap of the core keyboard. Key codes in `borrowed` are spare codes that carry
    // a symbol of ours for the moment: they count as spare and type nothing of the user's.
    static std::unique_ptr<Keymap> load(xcb_connection_t* connection, std::int32_t deviceId,
                                        const std::set<std::uint8_t>& borrowed);

    std::optional<KeyPlace> find(char32_t c) const;
    // 0 when the virtual key is on no key, or the key has no virtual key.
    std::uint8_t keycodeOf(std::uint8_t vk) const { return vkToKeycode_[vk]; }
    std::uint8_t vkOf(std::uint8_t keycode) const { return keycodeToVk_[keycode]; }
    // The key that selects the third level (AltGr); 0 when the layout has none.
    std::uint8_t level3Keycode() const { return level3Keycode_; }
    // Key codes without any symbol, lowest first.
    const std::vector<std::uint8_t>& spareKeycodes() const { return spare_; }
    int keysymsPerKeycode() const { return keysymsPerKeycode_; }

    // Real modifier masks (X core state bits).
    std::uint16_t altMask() const { return altMask_; }
    std::uint16_t numLockMask() const { return numLockMask_; }
    // Keys bound to Shift, Control, Alt, the level-3 shift and Super: what must not be held
    // while a text is typed.
    const std::vector<std::uint8_t>& shiftLikeKeycodes() const { return shiftLikeKeycodes_; }

private:
    std::unordered_map<char32_t, KeyPlace> places_;
    std::array<std::uint8_t, 256> vkToKeycode_{};
    std::array<std::uint8_t, 256> keycodeToVk_{};
    std::uint8_t level3Keycode_ = 0;
    std::vector<std::uint8_t> spare_;
    int keysymsPerKeycode_ = 0;
    std::uint16_t altMask_ = 0;
    std::uint16_t numLockMask_ = 0;
    std::vector<std::uint8_t> shiftLikeKeycodes_;
};

}  // namespace quillon::x11
