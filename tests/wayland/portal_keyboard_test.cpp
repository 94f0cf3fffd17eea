#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "fake_eis.h"
#include "fake_portal_bus.h"
#include "fixed_keymap.h"
#include "hotkey/wayland/portal_keyboard.h"

namespace quillon::wayland {
namespace {

using test::FakeEis;
using test::FakePortalBus;
using test::FixedKeymap;
using test::keymapOf;

// evdev key codes of a pc105 keyboard.
constexpr uint kA = 30, kB = 48, kC = 46, kE = 18, kRightAlt = 100;

QString key(uint code, uint state) {
    return QStringLiteral("RemoteDesktop.NotifyKeyboardKeycode keycode=%1 state=%2").arg(code).arg(state);
}

QStringList pressAndRelease(std::initializer_list<uint> codes) {
    QStringList calls;
    for (const uint code : codes)
        calls << key(code, 1) << key(code, 0);
    return calls;
}

// The key events among the portal's calls, in order.
std::vector<KeyCodeEvent> keyEventsIn(const QStringList& calls) {
    static const QRegularExpression pattern(QStringLiteral("NotifyKeyboardKeycode keycode=(\\d+) state=(\\d)"));
    std::vector<KeyCodeEvent> events;
    for (const QString& call : calls) {
        const auto match = pattern.match(call);
        if (match.hasMatch())
            events.push_back({match.captured(1).toUInt(), match.captured(2) == QLatin1String("1"), 0});
    }
    return events;
}

// The message of the PortalKeyboardError that typing text throws; a failure where none comes.
QString typingFailure(PortalKeyboard& keyboard, const QString& text) {
    try {
        keyboard.typeText(text);
    } catch (const PortalKeyboardError& e) {
        return QString::fromUtf8(e.what());
    }
    ADD_FAILURE() << "typing " << qPrintable(text) << " must fail here";
    return {};
}

const QString kCreate = QStringLiteral("RemoteDesktop.CreateSession");
const QString kStart = QStringLiteral("RemoteDesktop.Start");
const QString kClose = QStringLiteral("Session.Close");

QString selectDevices(const QString& options) {
    return QStringLiteral("RemoteDesktop.SelectDevices ") + options;
}

// The hotkey as it reaches the program through the portal's global shortcuts: each press, taken
// when the program takes its events, asks the keyboard to stop the text being typed.
class HotkeyPresses : public QObject {
    Q_OBJECT

public:
    HotkeyPresses(const FakePortalBus& bus, PortalKeyboard& keyboard) : keyboard_(keyboard) {
        bus.connection().connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                                 QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"),
                                 this, SLOT(onActivated(QDBusMessage)));
    }

    // Per press, whether it stopped a text.
    std::vector<bool> stopped;

private slots:
    void onActivated(const QDBusMessage&) { stopped.push_back(keyboard_.stopTyping()); }

private:
    PortalKeyboard& keyboard_;
};

class PortalKeyboardTest : public ::testing::Test {
protected:
    // A keyboard typing for a user with this layout.
    PortalKeyboard keyboardFor(const FakePortalBus& bus, const char* layouts = "de", std::uint32_t group = 0) const {
        return PortalKeyboard(bus.connection(), tokenFile(), std::make_unique<FixedKeymap>(keymapOf(layouts, group)),
                              false);
    }

    PortalKeyboard keyboardWithEis(const FakePortalBus& bus, FakeEis& eis, const char* layouts = "de") const {
        return PortalKeyboard(bus.connection(), tokenFile(), std::make_unique<FixedKeymap>(keymapOf(layouts)), false,
                              eis.connector());
    }

    QString tokenFile() const { return programFolder.filePath(kRestoreTokenFileName); }

    QString savedToken() const {
        QFile file(tokenFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir programFolder;
};

// Each character typed by the keys of the user's own layout, by key code, so that the desktop's
// keymap makes exactly the text of it: umlauts, ß, the AltGr and Shift+AltGr levels, CR as
// Return. Never a keysym: the desktops answer success for those and drop or change what their
// lookup gets wrong. A portal that cannot restore sessions (version 1) keeps its one session for
// the whole run, as a new one would ask the user again.
TEST_F(PortalKeyboardTest, OneSessionTypesEveryCharacterByTheKeysOfTheUsersLayout) {
    for (const auto& [layouts, group] : {std::pair{"de", 0u}, std::pair{"us,de", 1u}}) {
        SCOPED_TRACE(layouts);
        FakePortalBus bus({QStringLiteral("--version"), QStringLiteral("1")});
        ASSERT_TRUE(bus.ready());
        {
            PortalKeyboard keyboard = keyboardFor(bus, layouts, group);
            keyboard.typeText(QStringLiteral("Grüße\r€°¿ẞ@yz"));
            keyboard.typeText(QStringLiteral("a"));
            EXPECT_TRUE(keyboard.hasSession());
            keyboard.typeText(QString());
        }
        const QStringList calls = bus.calls();
        ASSERT_GE(calls.size(), 4);
        EXPECT_EQ(calls.mid(0, 3), (QStringList{kCreate, selectDevices(QStringLiteral("types=1")), kStart}));
        EXPECT_EQ(calls.filter(kCreate).size(), 1);
        EXPECT_EQ(calls.last(), kClose);
        EXPECT_TRUE(calls.filter(QStringLiteral("Keysym")).isEmpty()) << calls.join('\n').toStdString();
        EXPECT_EQ(test::receivedText(keymapOf(layouts, group), keyEventsIn(calls)), U"Grüße\r€°¿ẞ@yza");
    }
}

// Where the portal restores sessions by a token (version 2), a session lives only while a text is
// typed, so the desktop's "being controlled" indicator is gone between texts; the next text
// restores the session with the saved token, without a question. A text that fails ends its
// session too.
TEST_F(PortalKeyboardTest, ARestorableSessionLivesOnlyWhileATextIsTyped) {
    FakePortalBus bus({QStringLiteral("--reject-keycode"), QString::number(kE)});
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard = keyboardFor(bus);
    keyboard.typeText(QStringLiteral("a"));
    EXPECT_FALSE(keyboard.hasSession());
    keyboard.typeText(QStringLiteral("b"));
    EXPECT_FALSE(keyboard.hasSession());
    EXPECT_THROW(keyboard.typeText(QStringLiteral("ce")), PortalKeyboardError);
    EXPECT_FALSE(keyboard.hasSession());
    const QStringList expected =
        QStringList{kCreate, selectDevices(QStringLiteral("persist_mode=2 types=1")), kStart} + pressAndRelease({kA}) +
        QStringList{kClose, kCreate, selectDevices(QStringLiteral("persist_mode=2 restore_token=fake-token-1 types=1")),
                    kStart} +
        pressAndRelease({kB}) +
        QStringList{kClose, kCreate, selectDevices(QStringLiteral("persist_mode=2 restore_token=fake-token-2 types=1")),
                    kStart} +
        pressAndRelease({kC}) + QStringList{key(kE, 1), key(kE, 0), kClose};
    EXPECT_EQ(bus.calls(), expected);
}

// The desktop's answer is remembered: the next run hands the token back, so the user is asked
// once; the token is single-use, so each start saves the new one, readable by the user only.
TEST_F(PortalKeyboardTest, TheRestoreTokenIsSavedPrivatelyAndHandedBackNextRun) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    keyboardFor(bus).typeText(QStringLiteral("a"));
    EXPECT_EQ(savedToken(), QStringLiteral("fake-token-1"));
    EXPECT_EQ(QFile::permissions(tokenFile()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A file that others could read (copied in with the program folder) is made private again.
    QFile::setPermissions(tokenFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    keyboardFor(bus).typeText(QStringLiteral("b"));
    EXPECT_EQ(QFile::permissions(tokenFile()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(bus.calls().filter(QStringLiteral("SelectDevices")),
              QStringList({selectDevices(QStringLiteral("persist_mode=2 types=1")),
                           selectDevices(QStringLiteral("persist_mode=2 restore_token=fake-token-1 types=1"))}));
    EXPECT_EQ(savedToken(), QStringLiteral("fake-token-2"));
}

// A portal that cannot remember the answer gets neither persist_mode nor a token.
TEST_F(PortalKeyboardTest, AnOlderPortalIsNotAskedToRemember) {
    FakePortalBus bus({QStringLiteral("--version"), QStringLiteral("1")});
    ASSERT_TRUE(bus.ready());
    QFile old(tokenFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("left-from-another-desktop");
    old.close();

    keyboardFor(bus).typeText(QStringLiteral("a"));
    EXPECT_EQ(bus.calls().filter(QStringLiteral("SelectDevices")), QStringList{selectDevices(QStringLiteral("types=1"))});
}

TEST_F(PortalKeyboardTest, ConsentRefusedTypesNothingAndSaysSoInGerman) {
    FakePortalBus bus({QStringLiteral("--refuse-consent")});
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard = keyboardFor(bus);
    const QString message = typingFailure(keyboard, QStringLiteral("Grüße"));
    EXPECT_TRUE(message.contains(QStringLiteral("nicht erteilt"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("Es wurde nichts getippt."))) << qPrintable(message);
    EXPECT_FALSE(keyboard.hasSession());
    const QStringList calls = bus.calls();
    EXPECT_TRUE(calls.filter(QStringLiteral("NotifyKeyboard")).isEmpty()) << calls.join('\n').toStdString();
    EXPECT_EQ(calls.last(), kClose);
    EXPECT_FALSE(QFile::exists(tokenFile()));
}

// A key the desktop refuses stops the typing instead of leaving a gap; the message names the
// character, and the level key already down (AltGr for €) is released again.
TEST_F(PortalKeyboardTest, ARejectedKeyStopsTheTypingNamesTheCharacterAndReleasesTheLevelKeys) {
    FakePortalBus bus({QStringLiteral("--reject-keycode"), QString::number(kE)});
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard = keyboardFor(bus);
    const QString message = typingFailure(keyboard, QStringLiteral("ab€cd"));
    EXPECT_TRUE(message.contains(QStringLiteral("„€“ (U+20AC)"))) << qPrintable(message);
    EXPECT_EQ(bus.calls().filter(QStringLiteral("NotifyKeyboardKeycode")),
              (pressAndRelease({kA, kB}) + QStringList{key(kRightAlt, 1), key(kE, 1), key(kE, 0), key(kRightAlt, 0)}));
}

// Characters on no key of the user's layout (Я and 😀 on German; a lone surrogate, a
// noncharacter) are known before anything is typed: the picker asks about them, and typing them
// anyway types nothing and names them all.
TEST_F(PortalKeyboardTest, CharactersOnNoKeyAreKnownBeforehandAndTypeNothing) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard = keyboardFor(bus);
    const QString text = QStringLiteral("aЯb😀") + QChar(u'\xD800') + QChar(u'\xFDD0') + QStringLiteral("Яc");
    EXPECT_EQ(keyboard.untypableCharacters(text), (std::u32string{U'Я', U'😀', char32_t{0xD800}, char32_t{0xFDD0}}));
    EXPECT_EQ(keyboard.untypableCharacters(QStringLiteral("Grüße ẞ€\r")), std::u32string());
    const QString message = typingFailure(keyboard, text);
    for (const char* name : {"„Я“ (U+042F)", "(U+1F600)", "(U+D800)", "(U+FDD0)", "Es wurde nichts getippt."})
        EXPECT_TRUE(message.contains(QString::fromUtf8(name))) << qPrintable(message);
    EXPECT_TRUE(bus.calls().isEmpty()) << bus.calls().join('\n').toStdString();
}

// With dead keys, ^ on German comes from its dead key and space; without, it is named beforehand
// like a character on no key, and typing it types nothing.
TEST_F(PortalKeyboardTest, DeadKeysAreUsedOnlyWhenAsked) {
    const bool localeSet = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", test::kComposeLocale);
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    {
        PortalKeyboard keyboard(bus.connection(), tokenFile(), std::make_unique<FixedKeymap>(keymapOf("de")), true);
        EXPECT_EQ(keyboard.untypableCharacters(QStringLiteral("2^10")), std::u32string());
        keyboard.typeText(QStringLiteral("2^10"));
    }
    EXPECT_EQ(test::receivedText(keymapOf("de"), keyEventsIn(bus.calls())), U"2^10");
    PortalKeyboard withoutDeadKeys(bus.connection(), tokenFile(), std::make_unique<FixedKeymap>(keymapOf("de")), false);
    EXPECT_EQ(withoutDeadKeys.untypableCharacters(QStringLiteral("2^10 geht´s")), U"^´");
    const qsizetype callsBefore = bus.calls().size();
    EXPECT_THROW(withoutDeadKeys.typeText(QStringLiteral("2^10")), PortalKeyboardError);
    EXPECT_EQ(bus.calls().size(), callsBefore);
    if (localeSet)
        qputenv("LC_ALL", locale);
    else
        qunsetenv("LC_ALL");
}

// Without the desktop's keymap nothing can be planned: nothing is typed, and the user is told.
TEST_F(PortalKeyboardTest, AnUnknownLayoutTypesNothing) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard(bus.connection(), tokenFile(), std::make_unique<FixedKeymap>(LiveKeymap{}), false);
    EXPECT_THROW(keyboard.typeText(QStringLiteral("a")), PortalKeyboardError);
    EXPECT_TRUE(bus.calls().isEmpty()) << bus.calls().join('\n').toStdString();
}

// The desktop ends the session it keeps for the run (the user stopped the sharing): the next
// typing opens a new one and types.
TEST_F(PortalKeyboardTest, AfterTheDesktopClosesTheSessionTheNextTypingStartsANewOne) {
    FakePortalBus bus({QStringLiteral("--version"), QStringLiteral("1")});
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard = keyboardFor(bus);
    keyboard.typeText(QStringLiteral("a"));
    bus.control(QStringLiteral("CloseSessions"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keyboard.hasSession(); }, 5000));

    keyboard.typeText(QStringLiteral("b"));
    const QStringList expected =
        QStringList{kCreate, selectDevices(QStringLiteral("types=1")), kStart} + pressAndRelease({kA}) +
        QStringList{kCreate, selectDevices(QStringLiteral("types=1")), kStart} + pressAndRelease({kB});
    EXPECT_EQ(bus.calls(), expected);
}

// The user ends the remote control in the middle of a text: typing stops there, the message
// says why and where, and the next text starts a new session.
TEST_F(PortalKeyboardTest, ASessionEndedWhileTypingStopsThereAndSaysSo) {
    FakePortalBus bus({QStringLiteral("--close-at-keycode"), QString::number(kC)});
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard = keyboardFor(bus);
    const QString message = typingFailure(keyboard, QStringLiteral("abcd"));
    EXPECT_TRUE(message.contains(QStringLiteral("beendet"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("„c“"))) << qPrintable(message);
    EXPECT_FALSE(keyboard.hasSession());

    keyboard.typeText(QStringLiteral("e"));
    const QStringList calls = bus.calls();
    EXPECT_EQ(calls.filter(QStringLiteral("CreateSession")).size(), 2);
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{key(kE, 0), kClose}));
}

// The hotkey pressed again while a text is being typed stops it after the character on its way:
// a level key held for that character is released with it, and what went out is exactly the
// beginning of the text, named in the message. A press while the desktop still asks stops it
// before the first key; one after the last key is too late and stops nothing. The session stays
// for the next text.
TEST_F(PortalKeyboardTest, TheHotkeyPressedWhileTypingStopsTheTextAfterTheCurrentCharacter) {
    constexpr uint kD = 32;
    struct Case {
        const char* name;
        QStringList portalOptions;
        QStringList keys;     // the key events that went out
        std::size_t typed;    // characters of "ab€cd" typed; 5: no stop
        const char* message;  // a part of the message
    };
    const QString at = QStringLiteral("--shortcut-at-keycode");
    const Case cases[] = {
            {"while the desktop asks", {QStringLiteral("--shortcut-at-start")}, {}, 0, "Es wurde nichts getippt."},
            {"during the first character", {at, QStringLiteral("%1:1").arg(kA)}, pressAndRelease({kA}), 1,
             "bis vor dem Zeichen „b“ (U+0062) getippt (1 von 5 Zeichen)."},
            {"while AltGr is held for €", {at, QStringLiteral("%1:1").arg(kE)},
             pressAndRelease({kA, kB}) + QStringList{key(kRightAlt, 1), key(kE, 1), key(kE, 0), key(kRightAlt, 0)}, 3,
             "bis vor dem Zeichen „c“ (U+0063) getippt (3 von 5 Zeichen)."},
            {"as the last key is released", {at, QStringLiteral("%1:2").arg(kD)},
             pressAndRelease({kA, kB}) + QStringList{key(kRightAlt, 1), key(kE, 1), key(kE, 0), key(kRightAlt, 0)} +
                 pressAndRelease({kC, kD}),
             5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A session kept for the run (version 1), so the next text shows that the stop is over.
        FakePortalBus bus(c.portalOptions + QStringList{QStringLiteral("--version"), QStringLiteral("1")});
        ASSERT_TRUE(bus.ready());
        PortalKeyboard keyboard = keyboardFor(bus);
        HotkeyPresses presses(bus, keyboard);
        std::size_t typed = 5;
        try {
            keyboard.typeText(QStringLiteral("ab€cd"));
        } catch (const TypingStopped& e) {
            typed = e.typed();
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Das Tippen wurde mit dem Hotkey angehalten.")))
                << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << e.what();
        }
        EXPECT_EQ(typed, c.typed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !presses.stopped.empty(); }, 5000));
        EXPECT_EQ(presses.stopped, std::vector{c.typed < 5});
        EXPECT_EQ(bus.calls().filter(QStringLiteral("NotifyKeyboardKeycode")), c.keys);

        // The next text goes out in the same session, and no press stops it.
        keyboard.typeText(QStringLiteral("a"));
        EXPECT_EQ(bus.calls().filter(kCreate).size(), 1);
        EXPECT_EQ(bus.calls().filter(QStringLiteral("NotifyKeyboardKeycode")), c.keys + pressAndRelease({kA}));
    }
}

// Where the desktop hands out its emulated-input server, the keys go there, planned against the
// EIS keyboard's own keymap (here US, while the user's is German: z and y trade places), each
// character only once the desktop has answered the one before, and a round trip before the session
// closes, so that no key is lost with it. The portal gets no key calls. Each text connects anew, as
// each restores its session.
TEST_F(PortalKeyboardTest, TheDesktopsEisTakesTheKeysPlannedAgainstItsOwnKeymap) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    FakeEis eis;
    eis.keymap = keymapOf("us").keymap;
    PortalKeyboard keyboard = keyboardWithEis(bus, eis);
    const QString text = QStringLiteral("zy@Z");
    keyboard.typeText(text);
    keyboard.typeText(QStringLiteral("a"));

    ASSERT_EQ(eis.connections.size(), 2u);
    EXPECT_EQ(eis.socketGiven, (std::vector<bool>{true, true}));
    EXPECT_EQ(test::receivedText(keymapOf("us"), eis.keysOf(0)), text.toStdU32String());
    // Between two answers the keys of one character, its level keys included.
    std::vector<std::u32string> answered(1);
    std::vector<KeyCodeEvent> keys;
    for (const std::string& entry : eis.connections[0]) {
        if (entry == "answered" || entry == "taken") {
            answered.back() = test::receivedText(keymapOf("us"), keys);
            answered.emplace_back();
            keys.clear();
        } else {
            keys.push_back({static_cast<std::uint32_t>(std::stoul(entry)), entry.ends_with("down"), 0});
        }
    }
    EXPECT_EQ(answered, (std::vector<std::u32string>{U"z", U"y", U"@", U"Z", U""}));
    EXPECT_EQ(eis.connections[0].back(), "taken");
    EXPECT_EQ(test::receivedText(keymapOf("us"), eis.keysOf(1)), U"a");
    const QStringList calls = bus.calls();
    EXPECT_TRUE(calls.filter(QStringLiteral("NotifyKeyboard")).isEmpty()) << calls.join('\n').toStdString();
    const QStringList session = {kCreate, selectDevices(QStringLiteral("persist_mode=2 types=1")), kStart,
                                 QStringLiteral("RemoteDesktop.ConnectToEIS"), kClose};
    EXPECT_EQ(calls.mid(0, 5), session);
    EXPECT_EQ(calls.filter(QStringLiteral("ConnectToEIS")).size(), 2);
    EXPECT_EQ(calls.last(), kClose);
}

// An EIS that offers no keyboard, or none in time, leaves its session unable to take key calls:
// Quillon closes it and types by key calls in a new session, restored by the token without a
// question, and does not try the EIS again in this run. A portal of version 1 has no EIS to ask.
TEST_F(PortalKeyboardTest, WithoutAWorkingEisTheKeysGoByKeyCalls) {
    {
        FakePortalBus bus;
        ASSERT_TRUE(bus.ready());
        FakeEis eis;
        eis.refuse = true;
        PortalKeyboard keyboard = keyboardWithEis(bus, eis);
        keyboard.typeText(QStringLiteral("a"));
        keyboard.typeText(QStringLiteral("b"));
        const QStringList expected =
            QStringList{kCreate, selectDevices(QStringLiteral("persist_mode=2 types=1")), kStart,
                        QStringLiteral("RemoteDesktop.ConnectToEIS"), kClose, kCreate,
                        selectDevices(QStringLiteral("persist_mode=2 restore_token=fake-token-1 types=1")), kStart} +
            pressAndRelease({kA}) +
            QStringList{kClose, kCreate,
                        selectDevices(QStringLiteral("persist_mode=2 restore_token=fake-token-2 types=1")), kStart} +
            pressAndRelease({kB}) + QStringList{kClose};
        EXPECT_EQ(bus.calls(), expected);
    }
    {
        FakePortalBus bus({QStringLiteral("--version"), QStringLiteral("1")});
        ASSERT_TRUE(bus.ready());
        FakeEis eis;
        keyboardWithEis(bus, eis).typeText(QStringLiteral("a"));
        EXPECT_TRUE(eis.connections.empty());
        EXPECT_TRUE(bus.calls().filter(QStringLiteral("ConnectToEIS")).isEmpty());
        EXPECT_EQ(test::receivedText(keymapOf("de"), keyEventsIn(bus.calls())), U"a");
    }
}

// The desktop ends the EIS connection in the middle of a text: typing stops there, the message
// says so and names the character, the session is closed, and the next text types again.
TEST_F(PortalKeyboardTest, AnEisEndedWhileTypingStopsThereAndSaysSo) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    FakeEis eis;
    eis.keymap = keymapOf("de").keymap;
    eis.endAfterKeys = 4;
    PortalKeyboard keyboard = keyboardWithEis(bus, eis);
    const QString message = typingFailure(keyboard, QStringLiteral("abcd"));
    EXPECT_TRUE(message.contains(QStringLiteral("beendet"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("„c“"))) << qPrintable(message);
    EXPECT_FALSE(keyboard.hasSession());
    EXPECT_EQ(bus.calls().last(), kClose);

    eis.endAfterKeys = -1;
    keyboard.typeText(QStringLiteral("e"));
    ASSERT_EQ(eis.connections.size(), 2u);
    EXPECT_EQ(test::receivedText(keymapOf("de"), eis.keysOf(1)), U"e");
}

// A desktop whose EIS keyboard, German, gives way after afterKeys key events to one of the keymap
// replacement (none when it is empty).
FakeEis switchingFromGerman(int afterKeys, std::string replacement) {
    FakeEis eis;
    eis.keymap = keymapOf("de").keymap;
    eis.replaceAfterKeys = afterKeys;
    eis.replacementKeymap = std::move(replacement);
    return eis;
}

// A layout switch while typing: the desktop replaces its EIS keyboard, and Quillon hears of it at
// its next round trip. The characters answered before reached the old keyboard; the one whose
// answer came after (its press went to the removed keyboard) the desktop dropped or took in the
// new layout, which no answer tells apart. Quillon types on from that one, planned against the
// new keyboard's keymap (US after German: z and y trade places), so that nothing is lost; the box
// says where it went on, and names the character that may stand twice.
TEST_F(PortalKeyboardTest, ALayoutSwitchWhileTypingLosesNoCharacter) {
    struct Case {
        const char* what;
        int switchAfterKeys;  // each character here is a press and a release
        bool takesKeysOfRemoved;
        std::size_t reached;      // characters on the old keyboard
        std::u32string lateKeys;  // what reached the new keyboard before Quillon heard of it
        bool twice;
    };
    const std::vector<Case> cases = {
        {"after the sixth's press: its release is lost", 11, false, 6, U"", false},
        {"after the sixth's press, the release taken", 11, true, 6, U"", false},
        {"before the sixth's press, dropped", 10, false, 5, U"", true},
        {"before the sixth's press, taken in the new layout", 10, true, 5, U"z", true},
    };
    const QString text = QStringLiteral("zyzyzyzyzyEnde");
    const std::u32string typed = text.toStdU32String();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePortalBus bus;
        ASSERT_TRUE(bus.ready());
        FakeEis eis = switchingFromGerman(c.switchAfterKeys, keymapOf("us").keymap);
        eis.takesKeysOfRemoved = c.takesKeysOfRemoved;
        PortalKeyboard keyboard = keyboardWithEis(bus, eis);
        const QString message = typingFailure(keyboard, text);

        ASSERT_EQ(eis.connections.size(), 1u);
        EXPECT_EQ(test::receivedText(keymapOf("de"), eis.keysOf(0, 0)), typed.substr(0, c.reached));
        EXPECT_EQ(test::receivedText(keymapOf("us"), eis.keysOf(0, 1)), c.lateKeys + typed.substr(c.reached));
        const QString wentOn = QStringLiteral("Ab dem Zeichen %1, dem %2. von 14, wurde der Text in der neuen Belegung getippt.")
                                   .arg(c.reached % 2 ? QStringLiteral("„y“ (U+0079)") : QStringLiteral("„z“ (U+007A)"))
                                   .arg(c.reached + 1);
        EXPECT_TRUE(message.contains(wentOn)) << qPrintable(message);
        EXPECT_EQ(message.contains(QStringLiteral("Dieses Zeichen kann davor ein zweites Mal stehen, in der neuen "
                                                  "Belegung getippt.")),
                  c.twice)
            << qPrintable(message);
        EXPECT_TRUE(message.contains(QStringLiteral("bitte prüfen Sie den Text vor dieser Stelle"))) << qPrintable(message);
    }
}

// Where the desktop offers no new keyboard in time, or the new layout has no key for what is left,
// the text stops at the first character that did not arrive, and the message names it and counts
// what did.
TEST_F(PortalKeyboardTest, ALayoutSwitchThatLeavesNoWayOnStopsAtTheFirstCharacterNotTyped) {
    struct Case {
        const char* what;
        std::string replacement;
        QString text;
        QString said;
    };
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const std::vector<Case> cases = {
        {"no new keyboard", "", letters, QStringLiteral("keine neue bereitgestellt")},
        {"a layout without ä", keymapOf("us").keymap, letters.left(10) + QStringLiteral("ä") + letters,
         QStringLiteral("die neue hat keine Taste für „ä“")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePortalBus bus;
        ASSERT_TRUE(bus.ready());
        // Four letters of two key events each: before the fifth's press.
        FakeEis eis = switchingFromGerman(8, c.replacement);
        PortalKeyboard keyboard = keyboardWithEis(bus, eis);
        const QString message = typingFailure(keyboard, c.text);
        EXPECT_TRUE(message.contains(c.said)) << qPrintable(message);
        EXPECT_TRUE(message.contains(QStringLiteral("Der Text wurde nur bis vor dem Zeichen „e“ (U+0065) getippt "
                                                    "(4 von %1 Zeichen).")
                                         .arg(c.text.size())))
            << qPrintable(message);
        // Its press went to the removed keyboard, which GNOME 50 takes in the new layout.
        EXPECT_TRUE(message.contains(QStringLiteral("Das Zeichen „e“ (U+0065) kann dennoch angekommen sein, in der "
                                                    "neuen Belegung.")))
            << qPrintable(message);
        EXPECT_EQ(test::receivedText(keymapOf("de"), eis.keysOf(0, 0)), U"abcd");
        EXPECT_TRUE(eis.keysOf(0, 1).empty());
        EXPECT_FALSE(keyboard.hasSession());
    }
}

}  // namespace
}  // namespace quillon::wayland

#include "portal_keyboard_test.moc"
