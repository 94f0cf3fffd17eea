/*
 * Types short texts into a fake desktop and compares the key events it records. For each UTF-16
 * unit the layout is asked for a key. A hit becomes shift keys, key down, key up and the shift
 * keys released; a character on no key is handed over as itself. The fake also notes where each
 * character ends and when a typing session opens and closes, so the tests can check the grouping
 * as well as the events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/key_code_typing.h"
#include "support/fake_desktop.h"

namespace quillon {
namespace {

using Event = FakeDesktop::KeyEvent;

Event down(quint8 key) {
    return {key, false};
}
Event up(quint8 key) {
    return {key, true};
}
// Key 0 with a character set stands for text that no key gives. It is a single event without a
// release.
Event withoutKey(char32_t c) {
    return {0, false, c};
}

class TypeTextTest : public ::testing::Test {
protected:
    TypeTextTest() {
        fake->useUsLayout();
        // The low byte is the key code, and the low three bits of the high byte are the shift
        // keys: 1 Shift, 2 Control, 4 Alt. Here 6 means Control and Alt, with key 0x51.
        fake->layout[u'@'] = 0x0651;   // Ctrl+Alt+Q, as a German layout gives it
        fake->layout[u'\u2019'] = 0x0741;  // all three shift keys
        fake->layout[u'\u00DF'] = 0x7FDB;  // bits 3-7 set as well: ignored
    }
    FakeDesktop keyboard;
    // Points at the member above, which must therefore be declared first.
    FakeDesktop* fake = &keyboard;
};

// Shift, Control and Alt go down in this order and come up in reverse around the key. For 0x7FDB
// only the 7 in the high byte counts, so it gives all three with key 0xDB. A CR becomes the Enter
// key, 0x0D.
TEST_F(TypeTextTest, EachShiftStateGivesItsEventsInOrder) {
    struct Case {
        const char16_t* text;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {u"a", {down(0x41), up(0x41)}},
        {u"A", {down(VirtualKey::Shift), down(0x41), up(0x41), up(VirtualKey::Shift)}},
        {u"@", {down(VirtualKey::Control), down(VirtualKey::Alt), down(0x51), up(0x51), up(VirtualKey::Alt), up(VirtualKey::Control)}},
        {u"\u2019",
         {down(VirtualKey::Shift), down(VirtualKey::Control), down(VirtualKey::Alt), down(0x41), up(0x41), up(VirtualKey::Alt), up(VirtualKey::Control),
          up(VirtualKey::Shift)}},
        {u"\u00DF",
         {down(VirtualKey::Shift), down(VirtualKey::Control), down(VirtualKey::Alt), down(0xDB), up(0xDB), up(VirtualKey::Alt), up(VirtualKey::Control),
          up(VirtualKey::Shift)}},
        {u"a\rb", {down(0x41), up(0x41), down(0x0D), up(0x0D), down(0x42), up(0x42)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // The fake collects events across calls, so each case starts with an empty list.
        fake->keyEvents.clear();
        TypeText(QString::fromUtf16(c.text), *fake);
        EXPECT_EQ(fake->keyEvents, c.events);
    }
}

TEST_F(TypeTextTest, EmptyTextSendsNothingAndOpensNoSession) {
    TypeText(QString(), *fake);
    EXPECT_TRUE(fake->keyEvents.empty());
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(TypeTextTest, TypingIsBracketedByOneSession) {
    TypeText(QStringLiteral("ab"), *fake);
    EXPECT_EQ(fake->calls, (std::vector<QString>{QStringLiteral("beginTyping"), QStringLiteral("endTyping")}));
}

TEST_F(TypeTextTest, CharacterOnNoKeyIsTypedByTheLayerNotAsKey255WithAllShiftKeys) {
    TypeText(QStringLiteral("a€b"), *fake);
    EXPECT_EQ(fake->keyEvents, (std::vector<Event>{down(0x41), up(0x41), withoutKey(U'€'), down(0x42), up(0x42)}));
}

// Each character's events end with endCharacter, so that a desktop may deliver them as one:
// shift keys with their key, a pair of surrogates as one character; a lone half types nothing.
TEST_F(TypeTextTest, EveryCharacterEndsAfterItsLastEvent) {
    TypeText(QString::fromUtf16(u"Ab@\r€\U0001F600\xD800x"), *fake);
    // Each number is the count of events so far: "A" takes 4 with its Shift, "b" 2, "@" 6, Enter
    // 2, the euro sign and the smiley 1 each, "x" 2. The lone half before "x" adds neither an
    // event nor an end.
    EXPECT_EQ(fake->characterEnds, (std::vector<std::size_t>{4, 6, 12, 14, 15, 16, 18}));
    EXPECT_EQ(fake->keyEvents.size(), 18u);
}

TEST_F(TypeTextTest, SurrogatePairIsLookedUpUnitByUnitAndTypedAsOneCharacter) {
    std::vector<char16_t> looked;
    // Notes each unit before passing the lookup on, so the order of the questions can be checked
    // apart from the events.
    struct Recording : FakeDesktop {
        std::vector<char16_t>* looked;
        std::optional<KeyStroke> keyFor(char16_t c) override {
            looked->push_back(c);
            return FakeDesktop::keyFor(c);
        }
    };
    Recording recording;
    // Has to be set before typing starts, because keyFor writes through this pointer.
    recording.looked = &looked;
    recording.useUsLayout();

    TypeText(QString::fromUtf16(u"\U0001F600x\xD800"), recording);

    // Both halves of the smiley are looked up before it is typed as one character.
    EXPECT_EQ(looked, (std::vector<char16_t>{0xD83D, 0xDE00, u'x', 0xD800}));
    // The smiley as one character; a lone half of a pair types nothing.
    EXPECT_EQ(recording.keyEvents, (std::vector<Event>{withoutKey(U'\U0001F600'), down(0x58), up(0x58)}));
}

}  // namespace
}  // namespace quillon
