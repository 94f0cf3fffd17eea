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
    struct Recording : FakeDesktop {
        std::vector<char16_t>* looked;
        std::optional<KeyStroke> keyFor(char16_t c) override {
            looked->push_back(c);
            return FakeDesktop::keyFor(c);
        }
    };
    Recording recording;
    recording.looked = &looked;
    recording.useUsLayout();

    TypeText(QString::fromUtf16(u"\U0001F600x\xD800"), recording);

    // A lone half of a pair is no character: it is not looked up and types nothing.
    EXPECT_EQ(looked, (std::vector<char16_t>{0xD83D, 0xDE00, u'x'}));
    // The smiley as one character.
    EXPECT_EQ(recording.keyEvents, (std::vector<Event>{withoutKey(U'\U0001F600'), down(0x58), up(0x58)}));
}

// Before each character the desktop is asked whether the text may go on; a stop asked, or another
// window in front, ends it there: the keys of the characters before have gone out, none of the
// character asked about, and the session is closed (no key held, the user's state put back).
TEST_F(TypeTextTest, AHaltBeforeACharacterEndsTheTextThereAndSaysHowFarItGot) {
    constexpr WindowHandle kTarget = 7;
    constexpr WindowHandle kOther = 9;
    struct Case {
        const char* name;
        std::size_t haltBefore;  // characters typed when the halt comes
        bool stopAsked;          // else another window comes to the front
        std::size_t eventsSent;
        const char* message;
    };
    // "aB" then a smiley (one character of two code units), then "c".
    const QString text = QString::fromUtf16(u"aB\U0001F600c");
    const Case cases[] = {
        {"stop before the first", 0, true, 0, "Das Tippen wurde mit dem Hotkey angehalten. Es wurde nichts getippt."},
        {"stop before B", 1, true, 2,
         "Das Tippen wurde mit dem Hotkey angehalten. Der Text wurde nur bis vor dem Zeichen „B“ (U+0042) getippt "
         "(1 von 4 Zeichen)."},
        {"another window before the pair", 2, false, 6,
         "Das Tippen wurde angehalten, weil das Fenster, in das getippt wurde, nicht mehr im Vordergrund war. Der "
         "Text wurde nur bis vor dem Zeichen"},
        {"another window before the last", 3, false, 7, "(3 von 4 Zeichen)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.useUsLayout();
        desktop.foreground = kTarget;
        desktop.whileTyping = [&](std::size_t typed) {
            if (typed != c.haltBefore)
                return;
            if (c.stopAsked)
                EXPECT_TRUE(desktop.stopTyping());
            else
                desktop.foreground = kOther;
        };
        try {
            TypeText(text, desktop);
            ADD_FAILURE() << "the text did not stop";
        } catch (const TypingStopped& stopped) {
            EXPECT_EQ(stopped.typed(), c.haltBefore);
            EXPECT_EQ(stopped.cause(),
                      c.stopAsked ? TypingStopped::Cause::Hotkey : TypingStopped::Cause::TargetLeftFront);
            const QString message = QString::fromUtf8(stopped.what());
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        }
        EXPECT_EQ(desktop.keyEvents.size(), c.eventsSent);
        EXPECT_EQ(desktop.characterEnds.size(), c.haltBefore);
        EXPECT_EQ(desktop.calls.back(), QStringLiteral("endTyping"));
    }
}

TEST_F(TypeTextTest, ATextThatKeepsItsWindowInFrontIsTypedWholeAskingBeforeEachCharacter) {
    std::vector<std::size_t> asked;
    fake->foreground = 7;
    fake->whileTyping = [&](std::size_t typed) { asked.push_back(typed); };
    TypeText(QString::fromUtf16(u"a\U0001F600\xD800" u"b"), *fake);
    // The pair is one character, the lone half none.
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(fake->keyEvents, (std::vector<Event>{down(0x41), up(0x41), withoutKey(U'\U0001F600'), down(0x42), up(0x42)}));
}

}  // namespace
}  // namespace quillon
