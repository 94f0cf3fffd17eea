/*
 * Checks planKeys by the text its plan produces: Receiver compiles each part's keymap with
 * xkbcommon, looks up the part's keys on it in order and joins the characters. Most tests compare
 * that with the text they handed in, so a plan may choose its key codes freely as long as the
 * round trip holds. The others look at the plan itself: the number of parts, the sharing of keys
 * and the list of untypable characters.
 */
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <set>
#include <string>

#include "hotkey/wayland/key_plan.h"
#include "windows1252_printables.h"

namespace quillon::wayland {
namespace {

// What a program receiving the keys would make of them: each part's keymap compiled the way the
// desktop compiles it, each key looked up on it without any modifier.
class Receiver {
public:
    Receiver() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref) {}

    std::u32string typed(const KeyPlan& plan) const {
        std::u32string text;
        for (const auto& part : plan.parts) {
            std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
                xkb_keymap_new_from_string(context_.get(), part.keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS),
                xkb_keymap_unref);
            // EXPECT records the failure but does not leave the function, and ASSERT cannot be
            // used in one that returns a value; the check below keeps the null keymap from being
            // used.
            EXPECT_NE(keymap, nullptr) << part.keymap;
            if (!keymap)
                return text;
            // A fresh state per part that is never told of a press, so every lookup sees the
            // unshifted level.
            std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()),
                                                                         xkb_state_unref);
            for (const auto key : part.keys) {
                // XKB numbers keys 8 above evdev: code 28 is looked up as 36. A key without a
                // character adds U+0000, which fails the comparison.
                const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state.get(), key + 8);
                text += keysym == XKB_KEY_Return ? U'\r' : static_cast<char32_t>(xkb_keysym_to_utf32(keysym));
            }
        }
        return text;
    }

    // Counts distinct codes, not strokes: the five strokes of "ababa" give 2.
    static std::size_t keyCount(const KeymapPart& part) {
        return std::set<std::uint32_t>(part.keys.begin(), part.keys.end()).size();
    }

private:
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context_;
};

using test::windows1252Printables;

TEST(KeyPlanTest, EveryCharacterArrivesAsItIsWithOneKeyEach) {
    const std::u32string texts[] = {
        U"Grüße € @ ñ ẞ 😀\r",
        U"Sehr geehrte Damen und Herren,\r\rmit freundlichen Grüßen\r",
        windows1252Printables(),
        U"→ ½ ☺ Ω ж 中 \t",
    };
    const Receiver receiver;
    for (const auto& text : texts) {
        const auto plan = planKeys(text);
        // ASSERT, as parts[0] is read below.
        ASSERT_EQ(plan.parts.size(), 1u);
        EXPECT_TRUE(plan.untypable.empty());
        EXPECT_EQ(receiver.typed(plan), text);
        EXPECT_EQ(Receiver::keyCount(plan.parts[0]), std::set<char32_t>(text.begin(), text.end()).size())
            << "one key per distinct character";
    }
}

TEST(KeyPlanTest, CarriageReturnIsTheReturnKey) {
    const auto plan = planKeys(U"a\rb");
    ASSERT_EQ(plan.parts.size(), 1u);
    EXPECT_NE(plan.parts[0].keymap.find("[ Return ]"), std::string::npos) << plan.parts[0].keymap;
    EXPECT_EQ(plan.parts[0].keys.size(), 3u);
}

TEST(KeyPlanTest, RepeatedCharactersShareTheirKey) {
    const auto plan = planKeys(U"ababa");
    ASSERT_EQ(plan.parts.size(), 1u);
    const auto& keys = plan.parts[0].keys;
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(keys[0], keys[2]);
    EXPECT_EQ(keys[0], keys[4]);
    EXPECT_EQ(keys[1], keys[3]);
}

TEST(KeyPlanTest, EmptyTextNeedsNoKeymap) {
    const auto plan = planKeys(U"");
    EXPECT_TRUE(plan.parts.empty());
    EXPECT_TRUE(plan.untypable.empty());
}

// XWayland's programs know no key code above 255: more distinct characters than fit are typed in
// parts, in order, each keymap within the limit.
TEST(KeyPlanTest, ManyDistinctCharactersAreSplitIntoKeymapsThatFit) {
    // 601 distinct characters with the CR. Codes 0 to 247 give a keymap at most 248 keys, so two
    // parts could not hold them.
    std::u32string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 600; ++c)
        text += c;
    text += U"\r";
    text += text.substr(0, 10);  // characters of the first part again, in the last
    const auto plan = planKeys(text);
    ASSERT_EQ(plan.parts.size(), 3u);
    for (const auto& part : plan.parts) {
        EXPECT_LE(Receiver::keyCount(part), kMaxKeysPerKeymap);
        for (const auto key : part.keys)
            EXPECT_LE(key + 8, 255u);
    }
    EXPECT_EQ(Receiver().typed(plan), text);
}

TEST(KeyPlanTest, CodePointsWithoutKeysymAreLeftOutAndNamedOnce) {
    // A lone surrogate, given twice, and a noncharacter; the typable characters around them must
    // still arrive.
    const std::u32string text = {U'a', char32_t{0xD800}, U'b', char32_t{0xFFFE}, char32_t{0xD800}, U'c'};
    const auto plan = planKeys(text);
    EXPECT_EQ(plan.untypable, (std::u32string{char32_t{0xD800}, char32_t{0xFFFE}}));
    EXPECT_EQ(Receiver().typed(plan), U"abc");
}

}  // namespace
}  // namespace quillon::wayland
