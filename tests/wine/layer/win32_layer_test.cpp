#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <vector>

#include "hotkey/win32/send_input_keyboard.h"
#include "hotkey/win32/win32_desktop.h"
#include "support/launcher_cases.h"
#include "support/typing_turns.h"
#include "target_program.h"

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

namespace quillon {
namespace {

class Win32Target : public ::testing::Test {
protected:
    Win32Desktop desktop;
};

// Two edit boxes that the test script started and saw come to the front on the X display, first
// the one behind, then the one in front: a window that appears is still being activated for a
// while after Windows has put it in front, and would take the front back from under the test.
std::uintptr_t scriptWindow(const char* titleVariable) {
    const std::wstring title = qEnvironmentVariable(titleVariable).toStdWString();
    return reinterpret_cast<std::uintptr_t>(FindWindowW(L"QuillonEditTarget", title.c_str()));
}

TEST_F(Win32Target, BringsAWindowBackFromBehindAndTypesKeysAndCharactersWithoutKey) {
    const std::uintptr_t behind = scriptWindow("QUILLON_BEHIND_TITLE");
    const std::uintptr_t front = scriptWindow("QUILLON_FRONT_TITLE");
    ASSERT_NE(behind, 0u) << "run by run_layer_tests.sh, which starts the two edit boxes";
    ASSERT_NE(front, 0u);
    ASSERT_EQ(desktop.windowInFront(), front);

    ASSERT_TRUE(desktop.bringToFront(behind));
    EXPECT_EQ(desktop.windowInFront(), behind);
    EXPECT_EQ(desktop.isInFront(behind), true);

    // ASCII through virtual keys with and without Shift, a line break as Return, German
    // letters and the rest as text, a character outside the BMP as a surrogate pair.
    desktop.typeText(QStringLiteral("Hallo Welt! [a-z] {A_Z} 1+1=2;\rGrüße: ÄÖÜäöüß € — 😀 Ende"));
    QFile received(qEnvironmentVariable("QUILLON_BEHIND_FILE"));
    const QByteArray expected = QStringLiteral("Hallo Welt! [a-z] {A_Z} 1+1=2;\r\nGrüße: ÄÖÜäöüß € — 😀 Ende").toUtf8();
    QByteArray text;
    EXPECT_TRUE(waitUntil([&] {
        text = received.open(QIODevice::ReadOnly) ? received.readAll() : QByteArray();
        received.close();
        return text == expected;
    })) << text.toStdString();
}

class Receiver : public QWidget, public HotKeyReceiver {
public:
    void WMHotKey(quint16 id) override { ids.push_back(id); }
    std::vector<quint16> ids;
};

// A key event as the keyboard makes it, reaching the hotkeys like a real press. The desktop
// gathers key events until the end of a character and sends them then.
void press(Win32Desktop& desktop, std::initializer_list<quint8> keys) {
    for (quint8 key : keys)
        desktop.sendKey(key, false);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        desktop.sendKey(*it, true);
    desktop.endCharacter();
}

// Under Wine the hotkeys work while a window of a Windows program has the keyboard.
void showInFront(Win32Desktop& desktop, QWidget& window) {
    window.setWindowTitle(QStringLiteral("Empfänger"));
    window.resize(200, 80);
    window.show();
    desktop.bringToFront(desktop.handleOf(&window));
}

TEST(Win32Hotkeys, EachPressReachesTheRegisteringWindowOnce) {
    Win32Desktop desktop;
    Receiver receiver;
    Receiver other;
    showInFront(desktop, receiver);
    ASSERT_TRUE(desktop.registerHotKey(&receiver, 0x4B, Modifier::Control, 'K'));
    // Held already: by another window of ours, under another id.
    EXPECT_FALSE(desktop.registerHotKey(&other, 0x77, Modifier::Control, 'K'));
    // The same id on another window is a registration of its own.
    ASSERT_TRUE(desktop.registerHotKey(&other, 0x4B, Modifier::Control | Modifier::Shift, 'J'));

    press(desktop, {VirtualKey::Control, 'K'});
    // Presses are handled in order: once the second has come, a repeated first would have too.
    press(desktop, {VirtualKey::Control, VirtualKey::Shift, 'J'});
    ASSERT_TRUE(waitUntil([&] { return !other.ids.empty(); }));
    EXPECT_EQ(receiver.ids, std::vector<quint16>{0x4B});
    EXPECT_EQ(other.ids, std::vector<quint16>{0x4B});

    // K without Ctrl is no hotkey: it goes to the window in front.
    press(desktop, {'K'});
    press(desktop, {VirtualKey::Control, VirtualKey::Shift, 'J'});
    ASSERT_TRUE(waitUntil([&] { return other.ids.size() == 2; }));
    EXPECT_EQ(receiver.ids.size(), 1u);
}

// A window whose hotkey stops the text being typed, as the main window's does.
class StoppingWindow : public QWidget, public HotKeyReceiver {
public:
    void WMHotKey(quint16) override { stopped = desktop->stopTyping(); }
    Win32Desktop* desktop = nullptr;
    bool stopped = false;
};

// Letters, blanks and line ends, long enough for the program to take its events many times.
QString letterText() {
    QString text;
    while (text.size() < 640)
        text += QStringLiteral("sehr geehrte damen und herren vielen dank\r");
    return text;
}

// SendInput, counting its calls: the desktop makes one per character.
int sendInputCalls = 0;
UINT WINAPI countingSendInput(UINT count, LPINPUT inputs, int size) {
    ++sendInputCalls;
    return SendInput(count, inputs, size);
}

QByteArray asEditBoxHoldsIt(const QString& text) {
    return QString(text).replace(QLatin1Char('\r'), QStringLiteral("\r\n")).toUtf8();
}

// Another window comes to the front, or the user presses the hotkey: the text stops, its window
// holds exactly the beginning the stop names, the other window nothing. Under Wine the keys that
// the target has not taken yet when another window comes to the front are lost (they reach neither
// window), so the user brings the other one to the front once the target shows what was sent.
TEST(Win32Typing, ATextStopsWhenItsWindowLeavesTheFrontOrAtTheHotkey) {
    Win32Desktop desktop(std::make_unique<win32::SendInputKeyboard>(&countingSendInput));
    StoppingWindow window;
    window.desktop = &desktop;
    ASSERT_TRUE(desktop.registerHotKey(&window, 0x4B, Modifier::Control, 'K'));
    for (const bool hotkey : {false, true}) {
        SCOPED_TRACE(hotkey ? "hotkey" : "another window in front");
        TargetProgram other(QStringLiteral("Andere"));
        const std::uintptr_t otherWindow = other.waitForWindow();
        TargetProgram target(QStringLiteral("Ziel"));
        const std::uintptr_t targetWindow = target.waitForWindow();
        ASSERT_NE(otherWindow, 0u);
        ASSERT_NE(targetWindow, 0u);
        ASSERT_TRUE(desktop.bringToFront(targetWindow));

        const QString text = letterText();
        sendInputCalls = 0;
        const auto stopped = typeWhile(desktop, text, [&](int turn) {
            if (turn != 5)
                return;
            if (hotkey) {
                press(desktop, {VirtualKey::Control, 'K'});
                return;
            }
            const QByteArray sent = asEditBoxHoldsIt(text.left(sendInputCalls));
            EXPECT_TRUE(waitUntil([&] { return target.text() == sent; }));
            desktop.bringToFront(otherWindow);
        });
        ASSERT_TRUE(stopped.has_value()) << "the text was typed to its end";
        EXPECT_EQ(stopped->cause(), hotkey ? TypingStopped::Cause::Hotkey : TypingStopped::Cause::TargetLeftFront);
        EXPECT_EQ(window.stopped, hotkey);
        EXPECT_GT(stopped->typed(), 0u);
        EXPECT_LT(stopped->typed(), static_cast<std::size_t>(text.size()));
        const QString beginning = text.left(static_cast<qsizetype>(stopped->typed()));
        EXPECT_TRUE(target.waitForText(asEditBoxHoldsIt(beginning)))
            << target.text().size() << " bytes, not " << beginning.size();
        // A key typed into the other window after the stop is all it holds.
        ASSERT_TRUE(desktop.bringToFront(otherWindow));
        desktop.typeText(QStringLiteral("x"));
        EXPECT_TRUE(other.waitForText("x")) << other.text().toStdString();
        window.stopped = false;
    }
}

// The user holds Ctrl for a while part way through: the text waits, then goes on, and arrives
// whole (Ctrl with a letter would be a shortcut of the edit box: Ctrl+A selects all).
TEST_F(Win32Target, ATextWaitsWhileTheUserHoldsCtrl) {
    TargetProgram target(QStringLiteral("Ziel"));
    const std::uintptr_t targetWindow = target.waitForWindow();
    ASSERT_NE(targetWindow, 0u);
    ASSERT_TRUE(desktop.bringToFront(targetWindow));
    bool letGo = false;
    const QString text = letterText();
    const auto stopped = typeWhile(desktop, text, [&](int turn) {
        if (turn == 5) {
            desktop.sendKey(VirtualKey::Control, false);
            desktop.endCharacter();
        } else if (turn == 15) {
            desktop.sendKey(VirtualKey::Control, true);
            desktop.endCharacter();
            letGo = true;
        }
    });
    EXPECT_FALSE(stopped.has_value());
    EXPECT_TRUE(letGo) << "the Ctrl did not come and go while the text was typed";
    EXPECT_TRUE(target.waitForText(asEditBoxHoldsIt(text))) << target.text().toStdString();
}

TEST(Win32Keyboard, LooksCharactersUpInTheUsLayout) {
    Win32Desktop desktop;
    struct Case {
        char16_t c;
        std::optional<KeyStroke> expected;
    };
    const Case cases[] = {
        {u'a', KeyStroke{0x41, 0}}, {u'A', KeyStroke{0x41, 1}}, {u'1', KeyStroke{0x31, 0}},
        {u'!', KeyStroke{0x31, 1}}, {u' ', KeyStroke{0x20, 0}}, {u'\r', KeyStroke{0x0D, 0}},
        // On no key of the US layout: typed as text.
        {u'ü', std::nullopt},        {u'ß', std::nullopt},        {u'€', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(desktop.keyFor(c.c), c.expected);
    }
}

TEST_F(Win32Target, ReadsTitlesCutToTheirFirst254Units) {
    struct Case {
        const char* name;
        QString title;
        QString expected;
    };
    const QString emoji = QStringLiteral("😀");
    const Case cases[] = {
        {"german", QStringLiteral("Grüße – Straße"), QStringLiteral("Grüße – Straße")},
        {"300 units", QString(300, u'x'), QString(254, u'x')},
        // The 254th unit is the first half of a pair: the pair is left out whole.
        {"pair across the cut", QString(253, u'y') + emoji + QStringLiteral("zz"), QString(253, u'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetProgram target(c.title);
        const std::uintptr_t window = target.waitForWindow();
        ASSERT_NE(window, 0u);
        EXPECT_EQ(desktop.titleOf(window), c.expected);
    }
}

TEST_F(Win32Target, AClosedWindowNoLongerExistsAndIsNotBroughtBack) {
    TargetProgram target(QStringLiteral("Bald geschlossen"));
    const std::uintptr_t window = target.waitForWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(desktop.stillExists(window), true);
    target.close();
    EXPECT_EQ(desktop.stillExists(window), false);
    EXPECT_FALSE(desktop.bringToFront(window));
    EXPECT_EQ(desktop.titleOf(window), QString());
    EXPECT_EQ(desktop.stillExists(0), false);
}

TEST(Win32Launcher, AnswersTheStartCasesOfEveryDesktop) {
    Win32Desktop desktop;
    const auto putProgram = [](const QString& path) {
        ASSERT_TRUE(QFile::copy(TargetProgram::programPath(), path));
    };
    for (const LauncherCase& c : kLauncherCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const int result = runLauncherCase(desktop.launcher(), c, folder.path(), putProgram);
        if (c.expected == 0) {
            EXPECT_GT(result, 32);
            EXPECT_TRUE(QFile::exists(folder.filePath(kStartedMarker)));
        } else {
            EXPECT_EQ(result, c.expected);
        }
    }
}

TEST(Win32Launcher, HandsOnlyWebAddressesToTheShell) {
    Win32Desktop desktop;
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Update.Exe"));
    ASSERT_TRUE(QFile::copy(TargetProgram::programPath(), program));
    for (const QUrl& url : {QUrl::fromLocalFile(program), QUrl(QStringLiteral("file:///C:/windows/notepad.exe")),
                            QUrl(QStringLiteral("javascript:alert(1)")), QUrl(QStringLiteral("https://"))}) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_FALSE(desktop.launcher().openWebPage(url));
    }
}

}  // namespace
}  // namespace quillon
