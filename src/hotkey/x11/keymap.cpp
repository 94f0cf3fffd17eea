/*
 * Turns the X server's current keyboard into lookup tables, then answers queries from those tables
 * without asking the server again. Loading reads the core mapping, the modifier map and the XKB
 * keymap, and first sets the spare key codes aside so that the later steps can skip them. From the
 * remaining keys it indexes symbols per layout group, resolves virtual keys and modifier masks
 * through that index, and finally works out which key and shift state types a character in a
 * group. The lookups depend on the active group noted at load time, so a layout switch makes the
 * object stale.
 */
#include "hotkey/x11/keymap.h"

#include <algorithm>
#include <cstdlib>

#include "hotkey/x11/virtual_key_places.h"

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include "hotkey/x11/xcb.h"
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace quillon::x11 {

namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct StateDeleter {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;
using StatePtr = std::unique_ptr<xkb_state, StateDeleter>;

// Created on first use and shared by later loads. It needs no include paths because the keymap is
// fetched from the server rather than built from XKB files.
xkb_context* context() {
    static const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> shared(
        xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES), &xkb_context_unref);
    return shared.get();
}

bool isKeypad(xkb_keysym_t sym) {
    return sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_Equal;
}

// The first key that has sym, at the lowest level, in the given group.
struct SymbolIndex {
    std::unordered_map<xkb_keysym_t, std::pair<xkb_level_index_t, std::uint8_t>> best;

    std::uint8_t keycode(xkb_keysym_t sym) const {
        const auto it = best.find(sym);
        return it == best.end() ? 0 : it->second.second;
    }
    // A missing symbol gives XKB_LEVEL_INVALID, since 0 is a real level: the one a key gives with
    // nothing held.
    xkb_level_index_t level(xkb_keysym_t sym) const {
        const auto it = best.find(sym);
        return it == best.end() ? XKB_LEVEL_INVALID : it->second.first;
    }
};

}  // namespace

// Never returns null. When a reply, the keymap or its state cannot be had, the result is an empty
// Keymap: no groups, no spare codes and zero masks, so character lookups find nothing.
std::unique_ptr<Keymap> Keymap::load(xcb_connection_t* connection, std::int32_t deviceId,
                                     const std::set<std::uint8_t>& borrowed) {
    auto result = std::make_unique<Keymap>();
    Keymap& map = *result;

    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int minKeycode = setup->min_keycode;
    const int maxKeycode = setup->max_keycode;
    // Both requests go out before either reply is read, which saves a round trip. The count
    // includes both ends: key codes 8 to 255 make 248.
    const auto mappingCookie =
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(maxKeycode - minKeycode + 1));
    const auto modifierCookie = xcb_get_modifier_mapping(connection);
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(connection, mappingCookie, nullptr),
                                                    &std::free);
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, modifierCookie, nullptr), &std::free);

    const KeymapPtr keymap(xkb_x11_keymap_new_from_device(context(), connection, deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap || !mapping || !modifiers)
        return result;
    const StatePtr serverState(xkb_x11_state_new_from_device(keymap.get(), connection, deviceId));
    if (!serverState)
        return result;
    const xkb_layout_index_t group = xkb_state_serialize_layout(serverState.get(), XKB_STATE_LAYOUT_EFFECTIVE);

    // Keys bound to a modifier are never spare, and never type a character.
    std::set<std::uint8_t> modifierKeys;
    const xcb_keycode_t* modifierMap = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    // The map is eight rows, one per modifier, of perModifier entries; a zero entry is padding,
    // not a key.
    for (int i = 0; i < 8 * perModifier; ++i)
        if (modifierMap[i])
            modifierKeys.insert(modifierMap[i]);

    map.keysymsPerKeycode_ = mapping->keysyms_per_keycode;
    const xcb_keysym_t* coreSyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // Borrowed codes are put in up front because they carry a symbol now and would fail the
    // emptiness test below. The set also keeps the list in ascending order.
    std::set<std::uint8_t> spare(borrowed);
    for (int kc = minKeycode; kc <= maxKeycode && kc <= 255; ++kc) {
        // Spare means empty in both views: no XKB layout and no core symbol.
        bool empty = xkb_keymap_num_layouts_for_key(keymap.get(), kc) == 0;
        for (int i = 0; empty && i < map.keysymsPerKeycode_; ++i)
            empty = coreSyms[(kc - minKeycode) * map.keysymsPerKeycode_ + i] == 0;
        if (empty && !modifierKeys.contains(static_cast<std::uint8_t>(kc)))
            spare.insert(static_cast<std::uint8_t>(kc));
    }
    map.spare_.assign(spare.begin(), spare.end());
    const auto usable = [&](xkb_keycode_t kc) {
        return kc >= static_cast<xkb_keycode_t>(minKeycode) && kc <= static_cast<xkb_keycode_t>(maxKeycode) &&
               kc <= 255 && !spare.contains(static_cast<std::uint8_t>(kc)) &&
               xkb_keymap_num_layouts_for_key(keymap.get(), kc) > 0;
    };

    // Per group: the first key of each symbol, at its lowest level.
    const xkb_layout_index_t groupCount = std::max<xkb_layout_index_t>(1, xkb_keymap_num_layouts(keymap.get()));
    // Clamped here, so the lookups can index groups_ with it once groups_ is known not to be
    // empty.
    map.activeGroup_ = group < groupCount ? group : 0;
    std::vector<SymbolIndex> symbols(groupCount);
    for (xkb_layout_index_t g = 0; g < groupCount; ++g) {
        for (int kc = minKeycode; kc <= maxKeycode && kc <= 255; ++kc) {
            if (!usable(kc))
                continue;
            // A key with fewer groups wraps, as the server does.
            const xkb_layout_index_t layout = g % xkb_keymap_num_layouts_for_key(keymap.get(), kc);
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap.get(), kc, layout);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), kc, layout, level, &syms);
                for (int i = 0; i < count; ++i) {
                    // Only a strictly lower level replaces an entry, so on a tie the lowest key
                    // code stays. A symbol seen at level 1 on key 20 and then at level 0 on key 50
                    // ends up as key 50; key 60 at level 0 changes nothing.
                    auto [it, added] = symbols[g].best.try_emplace(syms[i], level, static_cast<std::uint8_t>(kc));
                    if (!added && level < it->second.first)
                        it->second = {level, static_cast<std::uint8_t>(kc)};
                }
            }
        }
    }
    // A key found by its symbol: in the active group, else in another group of the keymap.
    const auto keycodeOfSymbol = [&](xkb_keysym_t sym) -> std::uint8_t {
        for (xkb_layout_index_t i = 0; i < groupCount; ++i)
            if (const std::uint8_t kc = symbols[(map.activeGroup_ + i) % groupCount].keycode(sym))
                return kc;
        return 0;
    };

    // Order in the list matters: the first place that resolves to a key wins for its virtual key.
    // Several virtual keys may share a key code, but vkOf then reports only the first of them.
    for (const VirtualKeyPlace& v : virtualKeyPlaces()) {
        std::uint8_t byKeysym = v.keysym ? keycodeOfSymbol(v.keysym) : 0;
        std::uint8_t byPosition = 0;
        if (v.position) {
            const xkb_keycode_t kc = xkb_keymap_key_by_name(keymap.get(), v.position);
            if (kc != XKB_KEYCODE_INVALID && usable(kc))
                byPosition = static_cast<std::uint8_t>(kc);
        }
        const std::uint8_t kc = v.keysymFirst ? (byKeysym ? byKeysym : byPosition) : (byPosition ? byPosition : byKeysym);
        if (kc == 0 || map.vkToKeycode_[v.vk] != 0)
            continue;
        map.vkToKeycode_[v.vk] = kc;
        if (map.keycodeToVk_[kc] == 0)
            map.keycodeToVk_[kc] = v.vk;
    }

    // Modifier masks of the core protocol, from the modifier map.
    const auto maskOf = [&](std::uint8_t keycode, std::uint16_t fallback) -> std::uint16_t {
        // The row number is the modifier's bit: with four entries per row, index 13 is in row 3
        // and gives 1 << 3, Mod1. The test for keycode keeps an unfound key (0) from matching the
        // padding.
        for (int i = 0; keycode && i < 8 * perModifier; ++i)
            if (modifierMap[i] == keycode)
                return static_cast<std::uint16_t>(1u << (i / perModifier));
        return fallback;
    };
    map.altMask_ = maskOf(keycodeOfSymbol(XKB_KEY_Alt_L), XCB_MOD_MASK_1);
    map.numLockMask_ = maskOf(keycodeOfSymbol(XKB_KEY_Num_Lock), XCB_MOD_MASK_2);
    // Needs numLockMask_ from just above. The lock keys' rows are left out, so typing does not
    // wait for those keys or release them.
    for (int i = 0; i < 8 * perModifier; ++i) {
        const auto mask = static_cast<std::uint16_t>(1u << (i / perModifier));
        if (modifierMap[i] && mask != XCB_MOD_MASK_LOCK && mask != map.numLockMask_)
            map.shiftLikeKeycodes_.push_back(modifierMap[i]);
    }

    const xkb_mod_mask_t shiftMask = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    map.groups_.resize(groupCount);
    for (xkb_layout_index_t g = 0; g < groupCount; ++g) {
        Group& out = map.groups_[g];
        // The shift states a typed character may use: none, Shift, the level-3 key, both.
        if (symbols[g].level(XKB_KEY_ISO_Level3_Shift) == 0)
            out.level3Keycode = symbols[g].keycode(XKB_KEY_ISO_Level3_Shift);
        // The bits go into KeyPlace, while the column indexes Group::symbols and must match the
        // one sameInGroups computes.
        struct Combination {
            xkb_mod_mask_t mask;
            std::uint8_t bits;
            int column;
        };
        std::vector<Combination> combinations{{0, 0, 0}, {shiftMask, 1, 1}};
        if (out.level3Keycode) {
            // Which modifier the level-3 key sets depends on the keymap, so the key is pressed on
            // a scratch state and the resulting mask read back. If it sets none, only the plain
            // and Shift states are used.
            const StatePtr scratch(xkb_state_new(keymap.get()));
            xkb_state_update_mask(scratch.get(), 0, 0, 0, 0, 0, g);
            xkb_state_update_key(scratch.get(), out.level3Keycode, XKB_KEY_DOWN);
            const xkb_mod_mask_t level3Mask = xkb_state_serialize_mods(scratch.get(), XKB_STATE_MODS_DEPRESSED);
            if (level3Mask) {
                combinations.push_back({level3Mask, 6, 2});
                combinations.push_back({shiftMask | level3Mask, 7, 3});
            }
        }
        std::unordered_map<char32_t, KeyPlace> keypad;
        // Plain comes first and both keys last, and try_emplace keeps the first hit, so a
        // character gets the simplest shift state: key 60 plain beats key 50 with Shift.
        for (const Combination& combination : combinations) {
            const StatePtr state(xkb_state_new(keymap.get()));
            xkb_state_update_mask(state.get(), combination.mask, 0, 0, 0, 0, g);
            for (int kc = minKeycode; kc <= maxKeycode && kc <= 255; ++kc) {
                if (!usable(kc) || modifierKeys.contains(static_cast<std::uint8_t>(kc)))
                    continue;
                const xkb_keysym_t sym = xkb_state_key_get_one_sym(state.get(), kc);
                // Stored before the character test, so sameInGroups can also compare dead keys and
                // function keys.
                out.symbols[static_cast<std::size_t>(kc)][static_cast<std::size_t>(combination.column)] = sym;
                // Dead keys give no character: they count as no key.
                const char32_t c = xkb_keysym_to_utf32(sym);
                if (c == 0)
                    continue;
                (isKeypad(sym) ? keypad : out.places)
                    .try_emplace(c, KeyPlace{static_cast<std::uint8_t>(kc), combination.bits});
            }
        }
        // The number pad only where no other key has the character.
        out.places.merge(keypad);
    }
    return result;
}

std::optional<KeyPlace> Keymap::find(char32_t c) const {
    if (groups_.empty())
        return std::nullopt;
    const auto& places = groups_[activeGroup_].places;
    const auto it = places.find(c);
    if (it == places.end())
        return std::nullopt;
    return it->second;
}

std::optional<GroupPlace> Keymap::findInOtherGroup(char32_t c) const {
    const auto count = static_cast<std::uint32_t>(groups_.size());
    // Starts at 1 to pass over the active group and wraps round: with group 1 of 3 active, it
    // tries 2, then 0. With one group or none, the loop does not run.
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint32_t group = (activeGroup_ + i) % count;
        const auto it = groups_[group].places.find(c);
        if (it != groups_[group].places.end())
            return GroupPlace{group, it->second};
    }
    return std::nullopt;
}

// Equal groups count as the same before any range check, even on an empty keymap.
bool Keymap::sameInGroups(std::uint8_t keycode, std::uint32_t a, std::uint32_t b, bool shift, bool level3) const {
    if (a == b)
        return true;
    if (a >= groups_.size() || b >= groups_.size())
        return false;
    const std::size_t column = (shift ? 1 : 0) + (level3 ? 2 : 0);
    const std::uint32_t symbol = groups_[a].symbols[keycode][column];
    // Two empty entries do not count as the same. Modifier keys have no entries, as load skips
    // them, so between different groups the answer for them is false.
    return symbol != XKB_KEY_NoSymbol && symbol == groups_[b].symbols[keycode][column];
}

}  // namespace quillon::x11
