#include <gtest/gtest.h>

#include <vector>

#include "hotkey/type_text.h"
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
Event withoutKey(char32_t c) {
    return {0, false, c};
}

class TypeTextTest : public ::testing::Test {
protected:
    TypeTextTest() {
        auto owned = std::make_unique<FakeDesktop>();
        fake = owned.get();
        installDesktop(std::move(owned));
        fake->useUsLayout();
        fake->layout[u'@'] = 0x0651;   // Ctrl+Alt+Q, as a German layout gives it
        fake->layout[u'\u2019'] = 0x0741;  // all three shift keys
        fake->layout[u'\u00DF'] = 0x7FDB;  // bits 3-7 set as well: ignored
    }
    ~TypeTextTest() override { installDesktop(nullptr); }

    FakeDesktop* fake = nullptr;
};

TEST_F(TypeTextTest, EachShiftStateGivesItsEventsInOrder) {
    struct Case {
        const char16_t* text;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {u"a", {down(0x41), up(0x41)}},
        {u"A", {down(VK_SHIFT), down(0x41), up(0x41), up(VK_SHIFT)}},
        {u"@", {down(VK_CONTROL), down(VK_MENU), down(0x51), up(0x51), up(VK_MENU), up(VK_CONTROL)}},
        {u"\u2019",
         {down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU), down(0x41), up(0x41), up(VK_MENU), up(VK_CONTROL),
          up(VK_SHIFT)}},
        {u"\u00DF",
         {down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU), down(0xDB), up(0xDB), up(VK_MENU), up(VK_CONTROL),
          up(VK_SHIFT)}},
        {u"a\rb", {down(0x41), up(0x41), down(0x0D), up(0x0D), down(0x42), up(0x42)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        fake->keyEvents.clear();
        TypeText(QString::fromUtf16(c.text));
        EXPECT_EQ(fake->keyEvents, c.events);
    }
}

TEST_F(TypeTextTest, EmptyTextSendsNothingAndOpensNoSession) {
    TypeText(QString());
    EXPECT_TRUE(fake->keyEvents.empty());
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(TypeTextTest, TypingIsBracketedByOneSession) {
    TypeText(QStringLiteral("ab"));
    EXPECT_EQ(fake->calls, (std::vector<QString>{QStringLiteral("beginTyping"), QStringLiteral("endTyping")}));
}

TEST_F(TypeTextTest, CharacterOnNoKeyIsTypedByTheLayerNotAsKey255WithAllShiftKeys) {
    TypeText(QStringLiteral("a€b"));
    EXPECT_EQ(fake->keyEvents, (std::vector<Event>{down(0x41), up(0x41), withoutKey(U'€'), down(0x42), up(0x42)}));
}

TEST_F(TypeTextTest, SurrogatePairIsLookedUpUnitByUnitAndTypedAsOneCharacter) {
    std::vector<char16_t> looked;
    struct Recording : FakeDesktop {
        std::vector<char16_t>* looked;
        qint16 VkKeyScanW(char16_t c) override {
            looked->push_back(c);
            return FakeDesktop::VkKeyScanW(c);
        }
    };
    auto owned = std::make_unique<Recording>();
    owned->looked = &looked;
    owned->useUsLayout();
    Recording* recording = owned.get();
    installDesktop(std::move(owned));

    TypeText(QString::fromUtf16(u"\U0001F600x\xD800"));

    EXPECT_EQ(looked, (std::vector<char16_t>{0xD83D, 0xDE00, u'x', 0xD800}));
    // The smiley as one character; a lone half of a pair types nothing.
    EXPECT_EQ(recording->keyEvents, (std::vector<Event>{withoutKey(U'\U0001F600'), down(0x58), up(0x58)}));
}

}  // namespace
}  // namespace quillon
