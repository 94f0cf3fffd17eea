#include "hotkey/wayland/layout_key_plan.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quillon::wayland {
namespace {

constexpr std::uint32_t kEvdevOffset = 8;
// X programs under XWayland see no key code above 255.
constexpr xkb_keycode_t kLastKeycode = 255;

// The keys that choose a level, in the order they are pressed.
enum LevelKey : unsigned { Shift, Level3, Level5, LevelKeyCount };
constexpr unsigned bit(LevelKey key) { return 1u << key; }
// Every set of level keys, the smaller ones first: a character is typed with as few as it needs.
constexpr std::array<unsigned, 8> kLevelKeySets = {
        0, bit(Shift), bit(Level3), bit(Level5), bit(Shift) | bit(Level3), bit(Shift) | bit(Level5),
        bit(Level3) | bit(Level5), bit(Shift) | bit(Level3) | bit(Level5)};

// The keys a user presses for each level, where the keymap has them there: the desktops are known
// to take these; another key that chooses the level is the fallback.
constexpr std::array<std::array<const char*, 2>, LevelKeyCount> kUsualLevelKeys = {
        {{"LFSH", "RTSH"}, {"RALT", "LVL3"}, {"LVL5", "RALT"}}};

struct Stroke {
    xkb_keycode_t key;
    unsigned levelKeys;
};

bool isKeypad(xkb_keysym_t keysym) {
    return keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_Equal;
}

std::optional<LevelKey> levelKeyOf(xkb_keysym_t keysym) {
    switch (keysym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return Shift;
    case XKB_KEY_ISO_Level3_Shift:
        return Level3;
    case XKB_KEY_ISO_Level5_Shift:
        return Level5;
    default:
        return std::nullopt;
    }
}

// Which key makes which character in the active group, found by pressing the keys on a state like
// the desktop's: the same keymap, locks and group. That is what the desktop does with the keys we
// send, so whatever this finds arrives as planned.
class KeyTable {
public:
    KeyTable(xkb_keymap* keymap, const LiveKeymap& keyboard) : state_(xkb_state_new(keymap), xkb_state_unref) {
        xkb_state_update_mask(state_.get(), 0, 0, keyboard.lockedModifiers, 0, 0, keyboard.group);
        for (unsigned level = 0; level < LevelKeyCount; ++level)
            for (const char* name : kUsualLevelKeys[level]) {
                const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, name);
                if (levelKeys_[level] == 0 && key != XKB_KEYCODE_INVALID && key <= kLastKeycode &&
                    levelKeyOf(xkb_state_key_get_one_sym(state_.get(), key)) == static_cast<LevelKey>(level))
                    levelKeys_[level] = key;
            }
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= lastKey(keymap); ++key) {
            const auto level = levelKeyOf(xkb_state_key_get_one_sym(state_.get(), key));
            if (level && levelKeys_[*level] == 0)
                levelKeys_[*level] = key;
        }
        // Main keys before keypad keys: a terminal in keypad mode turns keypad keys into escapes.
        for (const bool keypad : {false, true})
            for (const unsigned set : kLevelKeySets)
                if (pressable(set))
                    collect(keymap, set, keypad);
    }

    std::optional<Stroke> find(char32_t c) const {
        const auto found = strokes_.find(c);
        if (found == strokes_.end())
            return std::nullopt;
        return found->second;
    }

    xkb_keycode_t levelKey(unsigned key) const { return levelKeys_[key]; }

private:
    static xkb_keycode_t lastKey(xkb_keymap* keymap) { return std::min(xkb_keymap_max_keycode(keymap), kLastKeycode); }

    bool pressable(unsigned set) const {
        for (unsigned key = 0; key < LevelKeyCount; ++key)
            if ((set & (1u << key)) != 0 && levelKeys_[key] == 0)
                return false;
        return true;
    }

    void press(unsigned set, xkb_key_direction direction) {
        for (unsigned key = 0; key < LevelKeyCount; ++key)
            if ((set & (1u << key)) != 0)
                xkb_state_update_key(state_.get(), levelKeys_[key], direction);
    }

    void collect(xkb_keymap* keymap, unsigned set, bool keypad) {
        press(set, XKB_KEY_DOWN);
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= lastKey(keymap); ++key) {
            const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_.get(), key);
            if (keysym == XKB_KEY_NoSymbol || isKeypad(keysym) != keypad || levelKeyOf(keysym))
                continue;
            const char32_t c = xkb_state_key_get_utf32(state_.get(), key);
            if (c != 0)
                strokes_.try_emplace(c, Stroke{key, set});
        }
        press(set, XKB_KEY_UP);
    }

    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state_;
    std::array<xkb_keycode_t, LevelKeyCount> levelKeys_{};
    std::unordered_map<char32_t, Stroke> strokes_;
};

void addUntypable(LayoutKeyPlan& plan, char32_t c) {
    if (plan.untypable.find(c) == std::u32string::npos)
        plan.untypable += c;
}

}  // namespace

LayoutKeyPlan planLayoutKeys(const LiveKeymap& keyboard, std::u32string_view text) {
    LayoutKeyPlan plan;
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
            xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)), xkb_context_unref);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
            context ? xkb_keymap_new_from_string(context.get(), keyboard.keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS)
                    : nullptr,
            xkb_keymap_unref);
    if (!keymap) {
        plan.keymapUsable = false;
        for (const char32_t c : text)
            addUntypable(plan, c);
        return plan;
    }

    const KeyTable table(keymap.get(), keyboard);
    for (const char32_t c : text) {
        const auto send = [&](xkb_keycode_t key, bool pressed) {
            plan.events.push_back({key - kEvdevOffset, pressed, c});
        };
        const auto stroke = table.find(c);
        if (!stroke) {
            addUntypable(plan, c);
            continue;
        }
        for (unsigned key = 0; key < LevelKeyCount; ++key)
            if ((stroke->levelKeys & (1u << key)) != 0)
                send(table.levelKey(key), true);
        send(stroke->key, true);
        send(stroke->key, false);
        for (unsigned key = LevelKeyCount; key-- > 0;)
            if ((stroke->levelKeys & (1u << key)) != 0)
                send(table.levelKey(key), false);
        plan.characterEnds.push_back(plan.events.size());
    }
    return plan;
}

}  // namespace quillon::wayland
