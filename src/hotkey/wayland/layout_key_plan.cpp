#include "hotkey/wayland/layout_key_plan.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "hotkey/wayland/wayland_log.h"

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
    xkb_keysym_t keysym;
};

// What a character is typed with: one stroke, or a dead key's stroke and the one that completes it.
using Strokes = std::vector<Stroke>;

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

bool isDeadKey(xkb_keysym_t keysym) {
    char name[64];
    return xkb_keysym_get_name(keysym, name, sizeof name) > 0 && std::string_view(name).starts_with("dead_");
}

// The single character a finished compose sequence gives, or 0.
char32_t composedCharacter(xkb_compose_state* state) {
    if (xkb_compose_state_get_status(state) != XKB_COMPOSE_COMPOSED)
        return 0;
    char utf8[16];
    const int length = xkb_compose_state_get_utf8(state, utf8, sizeof utf8);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof utf8)
        return 0;
    // Programs insert the string; it counts where it is exactly the one character that the
    // sequence's keysym stands for.
    const xkb_keysym_t keysym = xkb_compose_state_get_one_sym(state);
    const char32_t c = xkb_keysym_to_utf32(keysym);
    char expected[16];
    if (c == 0 || xkb_keysym_to_utf8(keysym, expected, sizeof expected) <= 0 || std::string_view(expected) != utf8)
        return 0;
    return c;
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

    const Strokes* find(char32_t c) const {
        const auto found = strokes_.find(c);
        return found == strokes_.end() ? nullptr : &found->second;
    }

    // Adds, for each character no key makes, the dead key and space, or the dead key twice, where
    // the compose table makes it from that: the dead keys in the order of the keys' search, space
    // before the second dead key. Programs compose alike only for these two forms.
    void addDeadKeySequences(xkb_compose_table* compose) {
        std::unique_ptr<xkb_compose_state, decltype(&xkb_compose_state_unref)> state(
                xkb_compose_state_new(compose, XKB_COMPOSE_STATE_NO_FLAGS), xkb_compose_state_unref);
        if (!state)
            return;
        const Strokes* spaceStrokes = find(U' ');
        const Stroke* space = spaceStrokes && spaceStrokes->front().keysym == XKB_KEY_space ? &spaceStrokes->front() : nullptr;
        for (const Stroke& dead : deadKeys_) {
            for (const Stroke* second : {space, &dead}) {
                if (!second)
                    continue;
                xkb_compose_state_reset(state.get());
                xkb_compose_state_feed(state.get(), dead.keysym);
                xkb_compose_state_feed(state.get(), second->keysym);
                const char32_t c = composedCharacter(state.get());
                if (c != 0)
                    strokes_.try_emplace(c, Strokes{dead, *second});
            }
        }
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
                strokes_.try_emplace(c, Strokes{{key, set, keysym}});
            else if (isDeadKey(keysym) && std::ranges::none_of(deadKeys_, [&](const Stroke& dead) { return dead.keysym == keysym; }))
                deadKeys_.push_back({key, set, keysym});
        }
        press(set, XKB_KEY_UP);
    }

    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state_;
    std::array<xkb_keycode_t, LevelKeyCount> levelKeys_{};
    std::unordered_map<char32_t, Strokes> strokes_;
    std::vector<Stroke> deadKeys_;
};

void addUntypable(LayoutKeyPlan& plan, char32_t c) {
    if (plan.untypable.find(c) == std::u32string::npos)
        plan.untypable += c;
}

}  // namespace

std::string composeLocaleInForce() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return "C";
}

LayoutKeyPlan planLayoutKeys(const LiveKeymap& keyboard, std::u32string_view text, const std::string& composeLocale) {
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

    KeyTable table(keymap.get(), keyboard);
    // Without the compose table no dead key is used: the characters only they make get the box.
    std::unique_ptr<xkb_compose_table, decltype(&xkb_compose_table_unref)> compose(
            composeLocale.empty() ? nullptr
                                  : xkb_compose_table_new_from_locale(context.get(), composeLocale.c_str(),
                                                                      XKB_COMPOSE_COMPILE_NO_FLAGS),
            xkb_compose_table_unref);
    if (compose)
        table.addDeadKeySequences(compose.get());
    else if (!composeLocale.empty())
        qCWarning(waylandLog).noquote() << "key plan: no compose table for the locale" << composeLocale.c_str()
                                        << "- no dead key is used";
    for (const char32_t c : text) {
        const auto send = [&](xkb_keycode_t key, bool pressed) {
            plan.events.push_back({key - kEvdevOffset, pressed, c});
        };
        const Strokes* strokes = table.find(c);
        if (!strokes) {
            addUntypable(plan, c);
            continue;
        }
        for (const Stroke& stroke : *strokes) {
            for (unsigned key = 0; key < LevelKeyCount; ++key)
                if ((stroke.levelKeys & (1u << key)) != 0)
                    send(table.levelKey(key), true);
            send(stroke.key, true);
            send(stroke.key, false);
            for (unsigned key = LevelKeyCount; key-- > 0;)
                if ((stroke.levelKeys & (1u << key)) != 0)
                    send(table.levelKey(key), false);
        }
        // A stop may come only here, after the whole sequence of the character.
        plan.characterEnds.push_back(plan.events.size());
    }
    return plan;
}

}  // namespace quillon::wayland
