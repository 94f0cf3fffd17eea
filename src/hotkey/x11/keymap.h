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

// A character's key in a layout group other than the active one.
struct GroupPlace {
    std::uint32_t group;
    KeyPlace place;
};

// The X server's keyboard as it is now: which key types which character in the active layout
// group and in the other groups, which key code a virtual-key code means, and the spare key
// codes that carry no symbol. Built once per keymap; a changed keymap or layout needs a new one.
class Keymap {
public:
    // Reads the keymap of the core keyboard. Key codes in `borrowed` are spare codes that carry
    // a symbol of ours for the moment: they count as spare and type nothing of the user's.
    static std::unique_ptr<Keymap> load(xcb_connection_t* connection, std::int32_t deviceId,
                                        const std::set<std::uint8_t>& borrowed);

    // The character's key in the active group.
    std::optional<KeyPlace> find(char32_t c) const;
    // The character's key in another group of the keymap (the next one after the active first),
    // for a character the active group does not have.
    std::optional<GroupPlace> findInOtherGroup(char32_t c) const;
    std::uint32_t activeGroup() const { return activeGroup_; }
    std::uint32_t groupCount() const { return static_cast<std::uint32_t>(groups_.size()); }
    // Whether a key gives the same symbol in both groups with Shift and the level-3 key as given.
    bool sameInGroups(std::uint8_t keycode, std::uint32_t a, std::uint32_t b, bool shift, bool level3) const;
    // 0 when the virtual key is on no key, or the key has no virtual key.
    std::uint8_t keycodeOf(std::uint8_t vk) const { return vkToKeycode_[vk]; }
    std::uint8_t vkOf(std::uint8_t keycode) const { return keycodeToVk_[keycode]; }
    // The key that selects the third level (AltGr) in the active group, or in the given one; 0
    // when the group has none.
    std::uint8_t level3Keycode() const { return level3Keycode(activeGroup_); }
    std::uint8_t level3Keycode(std::uint32_t group) const {
        return group < groups_.size() ? groups_[group].level3Keycode : 0;
    }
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
    struct Group {
        std::unordered_map<char32_t, KeyPlace> places;
        std::uint8_t level3Keycode = 0;
        // The symbol of every key with nothing, Shift, the level-3 key, and both held.
        std::array<std::array<std::uint32_t, 4>, 256> symbols{};
    };

    std::vector<Group> groups_;
    std::uint32_t activeGroup_ = 0;
    std::array<std::uint8_t, 256> vkToKeycode_{};
    std::array<std::uint8_t, 256> keycodeToVk_{};
    std::vector<std::uint8_t> spare_;
    int keysymsPerKeycode_ = 0;
    std::uint16_t altMask_ = 0;
    std::uint16_t numLockMask_ = 0;
    std::vector<std::uint8_t> shiftLikeKeycodes_;
};

}  // namespace quillon::x11
