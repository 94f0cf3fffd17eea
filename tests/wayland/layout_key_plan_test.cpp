#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fixed_keymap.h"
#include "hotkey/wayland/layout_key_plan.h"
#include "windows1252_printables.h"

namespace quillon::wayland {
namespace {

using test::keymapOf;
using test::receivedText;

// evdev key codes of a pc105 keyboard.
constexpr std::uint32_t kGrave = 41, kMinus = 12, kE = 18, kS = 31, kY = 21, kZ = 44, kReturn = 28, kLeftShift = 42,
                        kRightAlt = 100;

using test::windows1252Printables;

std::u32string without(std::u32string text, const std::u32string& left) {
    std::erase_if(text, [&](char32_t c) { return left.find(c) != std::u32string::npos; });
    return text;
}

std::vector<KeyCodeEvent> tap(std::initializer_list<std::uint32_t> levelKeys, std::uint32_t key, char32_t c) {
    std::vector<KeyCodeEvent> events;
    for (const auto level : levelKeys)
        events.push_back({level, true, c});
    events.push_back({key, true, c});
    events.push_back({key, false, c});
    for (auto level = std::rbegin(levelKeys); level != std::rend(levelKeys); ++level)
        events.push_back({*level, false, c});
    return events;
}

std::vector<KeyCodeEvent> operator+(std::vector<KeyCodeEvent> a, const std::vector<KeyCodeEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The characters the desktops' own keysym lookup gets wrong on a German layout come out by the keys
// a German user presses: ° is Shift+^, € AltGr+E, ¿ and ẞ Shift+AltGr+ß and +S; CR is Return.
TEST(LayoutKeyPlanTest, GermanLevelsArePressedAsTheUserPressesThem) {
    const LayoutKeyPlan plan = planLayoutKeys(keymapOf("de"), U"°€¿ẞ\r");
    EXPECT_TRUE(plan.untypable.empty());
    EXPECT_EQ(plan.events, tap({kLeftShift}, kGrave, U'°') + tap({kRightAlt}, kE, U'€') +
                                   tap({kLeftShift, kRightAlt}, kMinus, U'¿') +
                                   tap({kLeftShift, kRightAlt}, kS, U'ẞ') + tap({}, kReturn, U'\r'));
}

// What arrives is exactly the text without the characters no key of the active group makes, and
// those are named before anything is typed. Dead keys are never used (^ ` ´ on de), the group in
// force is used, not the first, and Caps Lock is kept and typed around.
TEST(LayoutKeyPlanTest, EveryCharacterArrivesExactlyOrIsNamedAsUntypable) {
    struct Case {
        const char* name;
        LiveKeymap keyboard;
        std::u32string text;
        std::u32string mustBeUntypable;
        std::u32string mustBeTypable;
    };
    const std::u32string extra = U"ẞ😀Я\r\t";
    const Case cases[] = {
            {"de", keymapOf("de"), windows1252Printables() + extra, U"😀Я^`´", U"äöüÄÖÜßẞ€@{[]}\\~|µ²³°¿\r\t"},
            {"us", keymapOf("us"), windows1252Printables() + extra, U"äßẞ😀Я€", U"^`~@\r\t"},
            {"us,de with de active", keymapOf("us,de", 1), U"yzäÄß€°" + extra, U"😀Я", U"yzäÄßẞ€°"},
            {"us,de with us active", keymapOf("us,de", 0), U"yzäß", U"äß", U"yz"},
            {"de with Caps Lock on", keymapOf("de", 0, test::kCapsLockMask), U"aAäÄzZ1!ß?", U"", U"aAäÄzZ1!?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.keyboard.keymap.empty()) << "the system's keyboard descriptions are missing";
        const LayoutKeyPlan plan = planLayoutKeys(c.keyboard, c.text);
        EXPECT_EQ(receivedText(c.keyboard, plan.events), without(c.text, plan.untypable));
        for (const char32_t u : c.mustBeUntypable)
            EXPECT_NE(plan.untypable.find(u), std::u32string::npos) << "U+" << std::hex << std::uint32_t(u);
        for (const char32_t t : c.mustBeTypable)
            EXPECT_EQ(plan.untypable.find(t), std::u32string::npos) << "U+" << std::hex << std::uint32_t(t);
        // Every key pressed is released again, the level keys last.
        std::map<std::uint32_t, int> held;
        for (const KeyCodeEvent& event : plan.events)
            held[event.evdevCode] += event.pressed ? 1 : -1;
        for (const auto& [code, count] : held)
            EXPECT_EQ(count, 0) << "key " << code;
    }
}

// On German the keys for y and z are swapped against US: with us,de and de active, the keys of the
// German layout are pressed (the portal of one desktop looks in the first group only).
TEST(LayoutKeyPlanTest, TheActiveGroupChoosesTheKeys) {
    EXPECT_EQ(planLayoutKeys(keymapOf("us,de", 1), U"yz").events, tap({}, kZ, U'y') + tap({}, kY, U'z'));
    EXPECT_EQ(planLayoutKeys(keymapOf("us,de", 0), U"yz").events, tap({}, kY, U'y') + tap({}, kZ, U'z'));
}

TEST(LayoutKeyPlanTest, EachUntypableCharacterIsNamedOnceInTheTextsOrder) {
    const LayoutKeyPlan plan = planLayoutKeys(keymapOf("us"), U"Grüße, Jürgen 😀 ß");
    EXPECT_EQ(plan.untypable, U"üß😀");
    EXPECT_EQ(receivedText(keymapOf("us"), plan.events), U"Gre, Jrgen  ");
}

TEST(LayoutKeyPlanTest, AKeymapThatDoesNotCompileMakesEveryCharacterUntypable) {
    for (const char* keymap : {"", "xkb_keymap { nonsense"}) {
        const LayoutKeyPlan plan = planLayoutKeys(LiveKeymap{keymap, 0, 0}, U"aba");
        EXPECT_FALSE(plan.keymapUsable);
        EXPECT_EQ(plan.untypable, U"ab");
        EXPECT_TRUE(plan.events.empty());
    }
}

}  // namespace
}  // namespace quillon::wayland
