#include "support/typing_turns.h"
#include "x11_fixture.h"

namespace quillon::testing {
namespace {

constexpr int kTextLength = 20000;
// The user acts once the program has taken its events so many times in the text: part way, with
// most of it still to be sent (the target may show less of it yet).
constexpr int kActAtTurn = 20;

// Letters, blanks and line ends: in the raw terminal each of them typed while the user holds
// Ctrl arrives as a control byte.
QString letterText() {
    const QString line = QStringLiteral("sehr geehrte damen und herren vielen dank fuer ihr schreiben\r");
    QString text;
    while (text.size() < kTextLength)
        text += line;
    text.truncate(kTextLength);
    return text;
}

// A window whose hotkey stops the text being typed, as the main window's does.
class StoppingWindow : public QWidget, public HotKeyReceiver {
public:
    void WMHotKey(quint16) override { stopped = desktop().keyboard().stopTyping(); }
    bool stopped = false;
};

class TypingStops : public X11Test {
protected:
    // What the xterm holds once a key the user types into it has arrived: everything sent to it
    // before has arrived then too.
    QByteArray bytesBeforeMarker(std::uint32_t xterm, const QString& file) {
        session().xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(xterm)});
        session().xdotool({QStringLiteral("key"), QStringLiteral("x")});
        EXPECT_TRUE(waitUntil([&] { return fileContent(file).endsWith('x'); }, std::chrono::seconds(20)));
        return fileContent(file).chopped(1);
    }
};

// A click elsewhere moves the focus away, or the user presses the hotkey: the text stops, the
// target holds exactly the beginning that the stop names, and not one key reaches the other
// window; a Ctrl that came with the hotkey turned none of the letters into control bytes.
TEST_F(TypingStops, AtTheFocusLeavingTheTargetOrTheHotkeyAndNoKeyGoesElsewhere) {
    struct Case {
        const char* name;
        bool hotkey;  // else the other window is activated
    };
    StoppingWindow window;
    ASSERT_TRUE(desktop().hotkeys().registerHotKey(&window, 0xC001, Modifier::Control, 0x4B));
    for (const Case c : {Case{"focus to another window", false}, Case{"hotkey", true}}) {
        SCOPED_TRACE(c.name);
        const QString outA = path(QStringLiteral("a-%1").arg(c.hotkey));
        const QString outB = path(QStringLiteral("b-%1").arg(c.hotkey));
        const auto other = session().startXterm(QStringLiteral("B"), outB);
        const auto target = session().startXterm(QStringLiteral("A"), outA);
        desktop().windows().bringToFront(target);

        const QString text = letterText();
        const auto stopped = typeWhile(desktop().keyboard(), text, [&](int turn) {
            if (turn != kActAtTurn)
                return;
            if (c.hotkey)
                session().xdotool({QStringLiteral("key"), QStringLiteral("ctrl+k")});
            else
                session().xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other)});
        });

        ASSERT_TRUE(stopped.has_value()) << "the text was typed to its end";
        EXPECT_EQ(stopped->cause(), c.hotkey ? TypingStopped::Cause::Hotkey : TypingStopped::Cause::TargetLeftFront);
        EXPECT_EQ(window.stopped, c.hotkey);
        EXPECT_GT(stopped->typed(), 0u);
        EXPECT_LT(stopped->typed(), static_cast<std::size_t>(kTextLength));
        EXPECT_EQ(bytesBeforeMarker(other, outB), QByteArray());
        EXPECT_EQ(bytesBeforeMarker(target, outA), text.left(static_cast<qsizetype>(stopped->typed())).toUtf8());
    }
}

// The user holds Ctrl for a while part way through: the text waits, then goes on, and arrives
// whole, with not one letter turned into a control byte.
TEST_F(TypingStops, NotForACtrlTheUserHoldsWhichCombinesWithNoLetter) {
    const QString out = path(QStringLiteral("out"));
    const auto target = session().startXterm(QStringLiteral("A"), out);
    desktop().windows().bringToFront(target);
    constexpr int kHeldTurns = 10;
    bool letGo = false;
    const QString text = letterText();
    const auto stopped = typeWhile(desktop().keyboard(), text, [&](int turn) {
        if (turn == kActAtTurn)
            session().xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
        if (turn == kActAtTurn + kHeldTurns) {
            session().xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
            letGo = true;
        }
    });
    EXPECT_FALSE(stopped.has_value());
    EXPECT_TRUE(letGo) << "the user's Ctrl did not come and go while the text was typed";
    EXPECT_TRUE(waitUntil([&] { return fileContent(out).size() >= text.size(); }, std::chrono::seconds(20)));
    EXPECT_EQ(fileContent(out), text.toUtf8());
}

}  // namespace
}  // namespace quillon::testing
