#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fake_portal_bus.h"
#include "hotkey/wayland/portal_keyboard.h"

namespace quillon::wayland {
namespace {

using test::FakePortalBus;

QString keysym(uint value, uint state) {
    return QStringLiteral("RemoteDesktop.NotifyKeyboardKeysym keysym=0x%1 state=%2").arg(value, 0, 16).arg(state);
}

QStringList pressAndRelease(std::initializer_list<uint> keysyms) {
    QStringList calls;
    for (const uint value : keysyms)
        calls << keysym(value, 1) << keysym(value, 0);
    return calls;
}

const QString kCreate = QStringLiteral("RemoteDesktop.CreateSession");
const QString kStart = QStringLiteral("RemoteDesktop.Start");
const QString kClose = QStringLiteral("Session.Close");

QString selectDevices(const QString& options) {
    return QStringLiteral("RemoteDesktop.SelectDevices ") + options;
}

class PortalKeyboardTest : public ::testing::Test {
protected:
    QString tokenFile() const { return programFolder.filePath(kRestoreTokenFileName); }

    QString savedToken() const {
        QFile file(tokenFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir programFolder;
};

// One session for the whole run, each character one keysym pressed and released: umlauts, ß and
// € by their own keysyms, CR as Return, a character beyond the BMP as one keysym, not two halves.
TEST_F(PortalKeyboardTest, OneSessionTypesEveryCharacterAsItsKeysym) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    {
        PortalKeyboard keyboard(bus.connection(), tokenFile());
        keyboard.typeText(QStringLiteral("Grüße\r€ẞ😀"));
        keyboard.typeText(QStringLiteral("a"));
        keyboard.typeText(QString());
    }
    const QStringList expected = QStringList{kCreate, selectDevices(QStringLiteral("persist_mode=2 types=1")), kStart} +
                                 pressAndRelease({0x47, 0x72, 0xfc, 0xdf, 0x65, 0xff0d, 0x20ac, 0x1001e9e,
                                                  0x101f600, 0x61}) +
                                 QStringList{kClose};
    EXPECT_EQ(bus.calls(), expected);
}

// The desktop's answer is remembered: the next run hands the token back, so the user is asked
// once; the token is single-use, so each start saves the new one, readable by the user only.
TEST_F(PortalKeyboardTest, TheRestoreTokenIsSavedPrivatelyAndHandedBackNextRun) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    PortalKeyboard(bus.connection(), tokenFile()).typeText(QStringLiteral("a"));
    EXPECT_EQ(savedToken(), QStringLiteral("fake-token-1"));
    EXPECT_EQ(QFile::permissions(tokenFile()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A file that others could read (copied in with the program folder) is made private again.
    QFile::setPermissions(tokenFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    PortalKeyboard(bus.connection(), tokenFile()).typeText(QStringLiteral("b"));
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

    PortalKeyboard(bus.connection(), tokenFile()).typeText(QStringLiteral("a"));
    EXPECT_EQ(bus.calls().filter(QStringLiteral("SelectDevices")), QStringList{selectDevices(QStringLiteral("types=1"))});
}

TEST_F(PortalKeyboardTest, ConsentRefusedTypesNothingAndSaysSoInGerman) {
    FakePortalBus bus({QStringLiteral("--refuse-consent")});
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard(bus.connection(), tokenFile());
    try {
        keyboard.typeText(QStringLiteral("Grüße"));
        FAIL() << "typing without consent must fail";
    } catch (const PortalKeyboardError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("nicht erteilt"))) << e.what();
        EXPECT_TRUE(message.contains(QStringLiteral("Es wurde nichts getippt."))) << e.what();
    }
    EXPECT_FALSE(keyboard.hasSession());
    const QStringList calls = bus.calls();
    EXPECT_TRUE(calls.filter(QStringLiteral("NotifyKeyboardKeysym")).isEmpty()) << calls.join('\n').toStdString();
    EXPECT_EQ(calls.last(), kClose);
    EXPECT_FALSE(QFile::exists(tokenFile()));
}

// GNOME refuses keysyms its keymap lacks: typing stops there instead of leaving a gap, and the
// message names the character.
TEST_F(PortalKeyboardTest, ARejectedCharacterStopsTheTypingAndIsNamed) {
    FakePortalBus bus({QStringLiteral("--reject-keysym"), QStringLiteral("20ac")});
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard(bus.connection(), tokenFile());
    try {
        keyboard.typeText(QStringLiteral("ab€cd"));
        FAIL() << "a rejected character must stop the typing";
    } catch (const PortalKeyboardError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("„€“ (U+20AC)"))) << e.what();
    }
    EXPECT_EQ(bus.calls().filter(QStringLiteral("NotifyKeyboardKeysym")),
              pressAndRelease({0x61, 0x62}) + QStringList{keysym(0x20ac, 1)});
}

// A character that no keysym stands for (a lone surrogate, a noncharacter) is found before
// anything is typed.
TEST_F(PortalKeyboardTest, ACharacterWithoutKeysymTypesNothing) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard(bus.connection(), tokenFile());
    for (const char16_t untypable : {u'\xD800', u'\xFDD0'}) {
        const QString text = QStringLiteral("ab") + QChar(untypable) + QStringLiteral("c");
        const QString name = QStringLiteral("U+%1").arg(uint{untypable}, 4, 16).toUpper();
        try {
            keyboard.typeText(text);
            ADD_FAILURE() << name.toStdString() << " cannot be typed";
        } catch (const PortalKeyboardError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(name)) << e.what();
        }
    }
    EXPECT_TRUE(bus.calls().isEmpty()) << bus.calls().join('\n').toStdString();
}

// The desktop ends the session while Quillon runs (the user stopped the sharing): the next
// typing opens a new one, restored with the saved token, and types.
TEST_F(PortalKeyboardTest, AfterTheDesktopClosesTheSessionTheNextTypingStartsANewOne) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard(bus.connection(), tokenFile());
    keyboard.typeText(QStringLiteral("a"));
    bus.control(QStringLiteral("CloseSessions"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keyboard.hasSession(); }, 5000));

    keyboard.typeText(QStringLiteral("b"));
    const QStringList expected =
        QStringList{kCreate, selectDevices(QStringLiteral("persist_mode=2 types=1")), kStart} +
        pressAndRelease({0x61}) +
        QStringList{kCreate, selectDevices(QStringLiteral("persist_mode=2 restore_token=fake-token-1 types=1")), kStart} +
        pressAndRelease({0x62});
    EXPECT_EQ(bus.calls(), expected);
}

// The user ends the remote control in the middle of a text: typing stops there, the message
// says why and where, and the next text starts a new session.
TEST_F(PortalKeyboardTest, ASessionEndedWhileTypingStopsThereAndSaysSo) {
    FakePortalBus bus({QStringLiteral("--close-at-keysym"), QStringLiteral("63")});
    ASSERT_TRUE(bus.ready());
    PortalKeyboard keyboard(bus.connection(), tokenFile());
    try {
        keyboard.typeText(QStringLiteral("abcd"));
        FAIL() << "an ended session must stop the typing";
    } catch (const PortalKeyboardError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("beendet"))) << e.what();
        EXPECT_TRUE(message.contains(QStringLiteral("„c“"))) << e.what();
    }
    EXPECT_FALSE(keyboard.hasSession());

    keyboard.typeText(QStringLiteral("e"));
    EXPECT_EQ(bus.calls().filter(QStringLiteral("CreateSession")).size(), 2);
    EXPECT_EQ(bus.calls().last(), keysym(0x65, 0));
}

}  // namespace
}  // namespace quillon::wayland
