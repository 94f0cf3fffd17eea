#include "data/code_page.h"
#include "hotkey/x11/keymap.h"
#include "x11_fixture.h"

#include <QGuiApplication>
#include <cstdlib>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace quillon::testing {
namespace {

// Every printable character of Windows-1252, then CR.
QString printableWindows1252() {
    QByteArray bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            bytes += static_cast<char>(b);
    return CodePage("WINDOWS-1252").toUnicode(bytes) + QLatin1Char('\r');
}

// Where two texts part, for a readable failure.
std::string firstDifference(const QByteArray& got, const QByteArray& expected) {
    qsizetype i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i])
        ++i;
    if (i == got.size() && i == expected.size())
        return "same";
    return "from byte " + std::to_string(i) + ": got \"" + got.mid(i, 24).toStdString() + "\", expected \"" +
           expected.mid(i, 24).toStdString() + "\"";
}

class Typing : public X11Test {
protected:
    // Activates the xterm as the picker does and types the text into it; the bytes that arrived.
    QByteArray typeInto(std::uint32_t xterm, const QString& file, const QString& text, const QByteArray& expected) {
        const qsizetype before = fileContent(file).size();
        desktop().windows().bringToFront(xterm);
        desktop().keyboard().typeText(text);
        waitUntil([&] { return fileContent(file).size() >= before + expected.size(); }, std::chrono::seconds(20));
        return fileContent(file).mid(before);
    }
};

TEST_F(Typing, LayoutLookupGivesKeyAndShiftStateAsWindowsDoes) {
    struct Case {
        const char* layout;
        char16_t c;
        qint16 expected;
    };
    const Case cases[] = {
        {"us", u'a', 0x41},        {"us", u'A', 0x141},       {"us", u'\r', 0x0D},   {"us", u'1', 0x31},
        {"us", u';', 0xBA},        {"us", u'€', -1},          {"de", u'z', 0x5A},    {"de", u'ö', 0xBA},
        {"de", u'@', 0x651},       {"de", u'€', 0x645},       {"de", u'^', -1},      {"de", u'<', 0xE2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + QString(QChar(c.c)).toStdString());
        session().setLayout(QString::fromLatin1(c.layout));
        // Looked up as the typing helper does, in a typing session.
        x11().beginTyping(QString(QChar(c.c)));
        const std::optional<KeyStroke> stroke = x11().keyFor(c.c);
        EXPECT_EQ(stroke ? qint16(stroke->shift << 8 | stroke->key) : qint16(-1), c.expected);
        x11().endTyping();
    }
}

// Latin, Cyrillic next to German in either order, and Greek alone (no Latin letter in any
// group): what the active group lacks comes from another group or from spare key codes.
TEST_F(Typing, EveryPrintableWindows1252CharacterArrivesExactlyOnEveryLayoutAndTheUsersStateStays) {
    struct Case {
        const char* layout;
        int group;  // the user's active group
        std::vector<bool> capsLock;
    };
    const Case cases[] = {
        {"us", 0, {false, true}}, {"de", 0, {false, true}}, {"ru,de", 0, {false, true}},
        {"de,ru", 1, {false}},    {"gr", 0, {false}},
    };
    const QString text = printableWindows1252();
    const QByteArray expected = text.toUtf8();
    const QString out = path(QStringLiteral("out"));
    const auto xterm = session().startXterm(QStringLiteral("Ziel"), out);

    for (const Case& c : cases) {
        session().setLayout(QString::fromLatin1(c.layout));
        session().lockGroup(c.group);
        ASSERT_EQ(session().lockedGroup(), c.group);
        const QByteArray keymapBefore = session().keymapDump();
        for (bool capsLock : c.capsLock) {
            SCOPED_TRACE(std::string(c.layout) + (capsLock ? " CapsLock on" : " CapsLock off"));
            if (session().capsLockOn() != capsLock)
                session().xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
            ASSERT_EQ(session().capsLockOn(), capsLock);

            EXPECT_EQ(firstDifference(typeInto(xterm, out, text, expected), expected), "same");
            EXPECT_EQ(session().capsLockOn(), capsLock);
            EXPECT_EQ(session().lockedGroup(), c.group);
        }
        // The borrowed spare keys get their empty rows back once the target is surely done.
        EXPECT_TRUE(waitUntil([&] { return session().keymapDump() == keymapBefore; }, std::chrono::seconds(10)))
            << c.layout;
        if (session().capsLockOn())
            session().xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    }
}

TEST_F(Typing, MoreMissingCharactersThanSpareCodesArriveExactlyAndInOrder) {
    auto* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto keymap = x11::Keymap::load(connection, xkb_x11_get_core_keyboard_device_id(connection), {});
    const auto capacity = static_cast<int>(keymap->spareKeycodes().size());
    ASSERT_GT(capacity, 5);

    // Letters no key of "us" has (Latin Extended-A, then Greek): a full batch, a second full
    // batch, three more, then the first five again, each between plain letters.
    std::vector<char32_t> missing;
    for (char32_t c = 0x100; c < 0x180; ++c)
        missing.push_back(c);
    for (char32_t c = 0x391; c <= 0x3C9; ++c)
        if (c != 0x3A2)
            missing.push_back(c);
    ASSERT_GE(static_cast<int>(missing.size()), 2 * capacity + 3);
    QString text;
    const auto add = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            text += QString::fromUcs4(&missing[static_cast<std::size_t>(i)], 1) + QStringLiteral("a");
    };
    add(0, capacity);
    add(capacity, capacity);
    add(2 * capacity, 3);
    add(0, 5);
    text += QLatin1Char('\r');
    for (const char32_t c : text.toUcs4())
        ASSERT_TRUE(c < 0x80 || !keymap->find(c)) << std::hex << static_cast<int>(c);

    const QString out = path(QStringLiteral("out"));
    const auto xterm = session().startXterm(QStringLiteral("Ziel"), out);
    const QByteArray keymapBefore = session().keymapDump();
    const QByteArray expected = text.toUtf8();
    // Once with the xterm's process watched, once with the window naming no process (as a
    // program of another machine), which leaves only the time bound.
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "process watched" : "time bound");
        if (!watched)
            session().run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(xterm),
                                                    QStringLiteral("-remove"), QStringLiteral("_NET_WM_PID")});
        EXPECT_EQ(firstDifference(typeInto(xterm, out, text, expected), expected), "same");
        EXPECT_TRUE(waitUntil([&] { return session().keymapDump() == keymapBefore; }, std::chrono::seconds(10)));
    }
}

TEST_F(Typing, ShiftStillHeldByTheUserIsWaitedForThenLetGoSoNoCharacterTurnsIntoAShortcut) {
    const QString out = path(QStringLiteral("out"));
    const auto xterm = session().startXterm(QStringLiteral("Ziel"), out);
    // The user holds Shift and Ctrl and does not let go within the wait.
    session().xdotool({QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("ctrl")});
    EXPECT_EQ(typeInto(xterm, out, QStringLiteral("ab1\r"), "ab1\r"), "ab1\r");
}

// The server repeats a key whose release reaches it late, and on a busy machine a press and its
// release may be a second apart: repeat is off from the first key of a text to its last, then
// as the user had it.
TEST_F(Typing, KeyRepeatIsOffWhileATextIsTypedThenAsTheUserHadIt) {
    auto* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // A round trip: the server has handled what the layer sent before it asks.
    const auto handled = [&] {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    };
    for (const bool userRepeat : {true, false}) {
        SCOPED_TRACE(userRepeat ? "repeat on" : "repeat off");
        session().setAutoRepeat(userRepeat);
        ASSERT_EQ(session().autoRepeatOn(), userRepeat);
        x11().beginTyping(QStringLiteral("ab"));
        handled();
        EXPECT_FALSE(session().autoRepeatOn());
        x11().endTyping();
        handled();
        EXPECT_EQ(session().autoRepeatOn(), userRepeat);
    }
    session().setAutoRepeat(true);
}

// setxkbmap replaces every row of the keymap, the spare key codes' too: the next text puts its
// characters there again, and giving the codes back leaves the new keymap as setxkbmap made it.
TEST_F(Typing, ALayoutSetBetweenTwoTextsTakesTheSpareCodesWithIt) {
    const QString out = path(QStringLiteral("out"));
    const auto xterm = session().startXterm(QStringLiteral("Ziel"), out);
    session().setLayout(QStringLiteral("us"));
    EXPECT_EQ(typeInto(xterm, out, QStringLiteral("´ä"), "´ä"), "´ä");
    session().setLayout(QStringLiteral("us"));
    const QByteArray keymapOfTheLayout = session().keymapDump();
    EXPECT_EQ(typeInto(xterm, out, QStringLiteral("´ä"), "´ä"), "´ä");
    installDesktop(nullptr);
    EXPECT_EQ(session().keymapDump(), keymapOfTheLayout);
}

TEST_F(Typing, TheKeymapIsGivenBackWhenTheProgramEndsBeforeTheTimer) {
    const QString out = path(QStringLiteral("out"));
    const auto xterm = session().startXterm(QStringLiteral("Ziel"), out);
    const QByteArray keymapBefore = session().keymapDump();
    EXPECT_EQ(typeInto(xterm, out, QStringLiteral("ä€"), "ä€"), "ä€");
    EXPECT_NE(session().keymapDump(), keymapBefore);
    installDesktop(nullptr);
    EXPECT_EQ(session().keymapDump(), keymapBefore);
}

}  // namespace
}  // namespace quillon::testing
