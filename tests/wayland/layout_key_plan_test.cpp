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
constexpr std::uint32_t kGrave = 41, kMinus = 12, kEqual = 13, kLeftBrace = 26, kRightBrace = 27, kBackslash = 43,
                        k2 = 3, kE = 18, kS = 31, kY = 21, kZ = 44, kReturn = 28, kSpace = 57, kLeftShift = 42,
                        kRightAlt = 100;

// The plan with the compose table of the tests' German user, whatever the machine's locale.
LayoutKeyPlan plan(const LiveKeymap& keyboard, std::u32string_view text) {
    return planLayoutKeys(keyboard, text, test::kComposeLocale);
}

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
    const LayoutKeyPlan planned = plan(keymapOf("de"), U"°€¿ẞ\r");
    EXPECT_TRUE(planned.untypable.empty());
    EXPECT_EQ(planned.events, tap({kLeftShift}, kGrave, U'°') + tap({kRightAlt}, kE, U'€') +
                                   tap({kLeftShift, kRightAlt}, kMinus, U'¿') +
                                   tap({kLeftShift, kRightAlt}, kS, U'ẞ') + tap({}, kReturn, U'\r'));
}

// ^ ` ´ are only on dead keys of a German keyboard: typed as a German user types them, the dead key
// and space where X's compose table makes the character so, else the dead key twice (dead acute
// and space make an apostrophe); the level keys go around each stroke. The same for ¨ and ¸ on
// AltGr. A character a key makes is typed with that key, even where a dead key makes it too:
// ' " ~.
TEST(LayoutKeyPlanTest, GermanDeadKeysMakeTheCharactersNoKeyMakes) {
    const LayoutKeyPlan planned = plan(keymapOf("de"), U"^`´¨¸'\"~");
    EXPECT_TRUE(planned.untypable.empty());
    EXPECT_EQ(planned.events, tap({}, kGrave, U'^') + tap({}, kSpace, U'^') + tap({kLeftShift}, kEqual, U'`') +
                                      tap({}, kSpace, U'`') + tap({}, kEqual, U'´') + tap({}, kEqual, U'´') +
                                      tap({kRightAlt}, kLeftBrace, U'¨') + tap({kRightAlt}, kLeftBrace, U'¨') +
                                      tap({kRightAlt}, kEqual, U'¸') + tap({}, kSpace, U'¸') +
                                      tap({kLeftShift}, kBackslash, U'\'') + tap({kLeftShift}, k2, U'"') +
                                      tap({kRightAlt}, kRightBrace, U'~'));
}

// Without the compose table of the locale nothing tells what a dead key makes in the target: the
// characters only dead keys make are named as untypable.
TEST(LayoutKeyPlanTest, WithoutAComposeTableNoDeadKeyIsUsed) {
    const LayoutKeyPlan planned = planLayoutKeys(keymapOf("de"), U"a^b`´", "xx_XX.UTF-8");
    EXPECT_EQ(planned.untypable, U"^`´");
    EXPECT_EQ(receivedText(keymapOf("de"), planned.events), U"ab");
}

// What arrives is exactly the text without the characters that no key of the active group makes,
// nor a dead key of it with space or twice, and those are named before anything is typed. The
// group in force is used, not the first, and Caps Lock is kept and typed around.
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
            {"de", keymapOf("de"), windows1252Printables() + extra, U"😀Яéè", U"^`´¨¸äöüÄÖÜßẞ€@{[]}\\~|µ²³°¿\r\t"},
            {"fr", keymapOf("fr"), windows1252Printables() + extra, U"😀Яêë", U"¨^`~éèàçù€@\r\t"},
            {"us(intl)", keymapOf("us(intl)"), windows1252Printables() + extra, U"😀Яè", U"^`´¨~'\"éäßÄ€\r\t"},
            {"us", keymapOf("us"), windows1252Printables() + extra, U"äßẞ😀Я€´¨", U"^`~@\r\t"},
            {"us,de with de active", keymapOf("us,de", 1), U"yzäÄß€°" + extra, U"😀Я", U"yzäÄßẞ€°"},
            {"us,de with us active", keymapOf("us,de", 0), U"yzäß", U"äß", U"yz"},
            {"de with Caps Lock on", keymapOf("de", 0, test::kCapsLockMask), U"aAäÄzZ1!ß?", U"", U"aAäÄzZ1!?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.keyboard.keymap.empty()) << "the system's keyboard descriptions are missing";
        const LayoutKeyPlan planned = plan(c.keyboard, c.text);
        EXPECT_EQ(receivedText(c.keyboard, planned.events), without(c.text, planned.untypable));
        for (const char32_t u : c.mustBeUntypable)
            EXPECT_NE(planned.untypable.find(u), std::u32string::npos) << "U+" << std::hex << std::uint32_t(u);
        for (const char32_t t : c.mustBeTypable)
            EXPECT_EQ(planned.untypable.find(t), std::u32string::npos) << "U+" << std::hex << std::uint32_t(t);
        // Every key pressed is released again, the level keys last.
        std::map<std::uint32_t, int> held;
        for (const KeyCodeEvent& event : planned.events)
            held[event.evdevCode] += event.pressed ? 1 : -1;
        for (const auto& [code, count] : held)
            EXPECT_EQ(count, 0) << "key " << code;
    }
}

// On German the keys for y and z are swapped against US: with us,de and de active, the keys of the
// German layout are pressed (the portal of one desktop looks in the first group only).
TEST(LayoutKeyPlanTest, TheActiveGroupChoosesTheKeys) {
    EXPECT_EQ(plan(keymapOf("us,de", 1), U"yz").events, tap({}, kZ, U'y') + tap({}, kY, U'z'));
    EXPECT_EQ(plan(keymapOf("us,de", 0), U"yz").events, tap({}, kY, U'y') + tap({}, kZ, U'z'));
}

TEST(LayoutKeyPlanTest, EachUntypableCharacterIsNamedOnceInTheTextsOrder) {
    const LayoutKeyPlan planned = plan(keymapOf("us"), U"Grüße, Jürgen 😀 ß");
    EXPECT_EQ(planned.untypable, U"üß😀");
    EXPECT_EQ(receivedText(keymapOf("us"), planned.events), U"Gre, Jrgen  ");
}

TEST(LayoutKeyPlanTest, AKeymapThatDoesNotCompileMakesEveryCharacterUntypable) {
    for (const char* keymap : {"", "xkb_keymap { nonsense"}) {
        const LayoutKeyPlan planned = plan(LiveKeymap{keymap, 0, 0}, U"aba");
        EXPECT_FALSE(planned.keymapUsable);
        EXPECT_EQ(planned.untypable, U"ab");
        EXPECT_TRUE(planned.events.empty());
    }
}

}  // namespace
}  // namespace quillon::wayland
