/*
 * Drives the main window through its life in the tray and checks what can be observed from
 * outside: window visibility, the timer, the number of icons and the global counters. Parking runs
 * a table in which reach() sets up the start state, perform() carries out each event while
 * counting icon changes, and observed() reads the state back. The Tray tests cover what the table
 * leaves out: the icon's looks and signal, the real timer, the exit code and the answer to the end
 * of a session.
 */
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <ostream>
#include <vector>

#include "program_fixture.h"
#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "toolkit/program_values.h"
#include "windows/unit2.h"

namespace quillon {
namespace {

// These are names for combinations that observed() recognises, not values the program stores. No
// row expects Inconsistent, so a mixture that fits no state fails the comparison.
enum class State { Armed, Parked, Recalled, Ended, Inconsistent };

enum class Event {
    TrayCommand,   // "In die Taskleiste ablegen"
    Tick,          // a tick of Timer1, when it runs
    CloseButton,   // any close of the main window other than "Beenden"
    SessionEnd,    // the desktop session asks to end
    DoubleClick,   // on the tray icon
    RightButton,   // on the tray icon
    OtherMouse,    // any other mouse action on the tray icon
    MainProgram,   // tray menu "Hauptprogramm starten"
    Beenden1,      // tray menu "Beenden"
    Beenden2,      // menu bar "Beenden"
    Minimise,
};

struct Row {
    const char* name;
    State from;
    std::vector<Event> events;
    State to;
    // The expected TrayRequestCount at the end. One command leaves 1, and a tick that runs brings
    // it back to 0 whether or not it parks the window.
    int trayRequestsAfter;
    int iconsAdded;    // the tray icon appeared
    int iconsRemoved;  // the tray icon went away
    bool editorShown = false;
    bool trayMenuShown = false;
};

// GoogleTest prints the parameter of a failed test with this; without it the report would show the
// raw bytes of the row.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

class Parking : public ProgramTest, public ::testing::WithParamInterface<Row> {
protected:
    QMenu* trayMenu() const { return Form1->findChild<QMenu*>(QStringLiteral("PopupMenu1")); }

    // Calls the handlers directly, not through perform(), so icons made on the way are not
    // counted. That is why rows starting from Parked or Recalled expect no added icon although one
    // already exists. Ended cannot be reached this way.
    void reach(State state) {
        putStartFiles();
        startProgram();
        Form1->show();
        if (state == State::Parked || state == State::Recalled) {
            Form1->InderTaskleisteablegen1Click();
            Form1->Timer1Timer();
        }
        if (state == State::Recalled)
            Form1->Hauptprogrammstarten1Click();
        ASSERT_EQ(observed(), state);
    }

    void perform(Event event) {
        QSystemTrayIcon* const before = trayIcon();
        // The QPointer becomes null when the icon is deleted. Comparing addresses alone would not
        // do, as a new icon may be placed where the old one was.
        const QPointer<QSystemTrayIcon> alive = before;
        act(event);
        QSystemTrayIcon* const after = trayIcon();
        // An icon replaced within one event therefore counts as one removed and one added, even
        // though the number of icons is the same before and after.
        const bool sameIcon = before && alive && after == before;
        if (before && !sameIcon)
            ++iconsRemoved;
        if (after && !sameIcon)
            ++iconsAdded;
    }

    void act(Event event) {
        // The tray menu is expected to open at the mouse pointer; TransitionTable compares its
        // position with this point.
        QCursor::setPos(120, 80);
        switch (event) {
        case Event::TrayCommand: Form1->InderTaskleisteablegen1Click(); break;
        case Event::Tick:
            // Stands in for the timer, so it must respect a stopped one. In
            // ParkedTimerNoLongerTicks the command raises the count to 1 and the tick is skipped,
            // so 1 remains.
            if (Form1->timer()->isActive())
                Form1->Timer1Timer();
            break;
        case Event::CloseButton: Form1->close(); break;
        // The answer is ignored here, as the table looks only at the effect;
        // EndOfSessionIsAllowedOnceBeendenWasGiven checks the returned value.
        case Event::SessionEnd: Form1->QueryEndSession(); break;
        case Event::DoubleClick: Form1->WMTASKBAREVENT(QSystemTrayIcon::DoubleClick); break;
        case Event::RightButton: Form1->WMTASKBAREVENT(QSystemTrayIcon::Context); break;
        case Event::OtherMouse: Form1->WMTASKBAREVENT(QSystemTrayIcon::Trigger); break;
        case Event::MainProgram: Form1->Hauptprogrammstarten1Click(); break;
        case Event::Beenden1: Form1->Beenden1Click(); break;
        case Event::Beenden2: Form1->Beenden2Click(); break;
        case Event::Minimise: Form1->showMinimized(); break;
        }
    }

    State observed() const {
        const bool ended = ApplicationTerminated;
        // Qt counts a minimised window as visible, so ArmedMinimiseIsOrdinary still reads as
        // Armed.
        const bool shown = Form1->isVisible();
        const bool ticking = Form1->timer()->isActive();
        const int icons = trayIconCount();
        // Ending comes first, as a terminated program must not pass for a parked one. The timer
        // plays no part in this check.
        if (ended)
            return !shown && icons == 0 ? State::Ended : State::Inconsistent;
        if (shown && ticking && icons == 0)
            return State::Armed;
        if (!shown && !ticking && icons == 1)
            return State::Parked;
        // Shown again from the tray: the timer runs again, so the tray command parks once more.
        if (shown && ticking && icons == 1)
            return State::Recalled;
        // Reached, for example, by a hidden window whose timer still runs, or by a second icon.
        return State::Inconsistent;
    }

    int iconsAdded = 0;
    int iconsRemoved = 0;
};

TEST_P(Parking, TransitionTable) {
    const Row& row = GetParam();
    reach(row.from);
    for (Event event : row.events)
        perform(event);

    EXPECT_EQ(observed(), row.to);
    EXPECT_EQ(TrayRequestCount, row.trayRequestsAfter);
    EXPECT_EQ(iconsAdded, row.iconsAdded);
    EXPECT_EQ(iconsRemoved, row.iconsRemoved);
    EXPECT_LE(trayIconCount(), 1);
    EXPECT_EQ(Form2->isVisible(), row.editorShown);
    EXPECT_EQ(trayMenu()->isVisible(), row.trayMenuShown);
    if (row.trayMenuShown) {
        EXPECT_EQ(trayMenu()->pos(), QPoint(120, 80));
    }
    // Closing the window and a refused session end must leave this at 0; only the rows that end
    // the program expect 1.
    EXPECT_EQ(QuitRequested, row.to == State::Ended ? 1 : 0);
}

using enum State;
using enum Event;

// Each name becomes part of a test name, so it must be unique and made of letters and digits.
// TrayCommandParksAfterEveryRecall parks three times with two recalls between, yet expects 0 icons
// added and 0 removed: the icon made by reach() serves throughout.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, Parking,
    ::testing::Values(
        Row{"ArmedTrayCommandOnlyCounts", Armed, {TrayCommand}, Armed, 1, 0, 0},
        Row{"ArmedTickAfterOneRequestParks", Armed, {TrayCommand, Tick}, Parked, 0, 1, 0},
        Row{"ArmedTickWithoutRequest", Armed, {Tick}, Armed, 0, 0, 0},
        Row{"ArmedTwoRequestsInOneTickCancel", Armed, {TrayCommand, TrayCommand, Tick}, Armed, 0, 0, 0},
        Row{"ArmedCloseParks", Armed, {CloseButton}, Parked, 1, 1, 0},
        Row{"ArmedSessionEndRefusedAndParks", Armed, {SessionEnd}, Parked, 1, 1, 0},
        Row{"ArmedMinimiseIsOrdinary", Armed, {Minimise}, Armed, 0, 0, 0},
        Row{"ArmedOtherMouseMessageDoesNothing", Armed, {OtherMouse}, Armed, 0, 0, 0},
        Row{"ArmedBeenden2Ends", Armed, {Beenden2}, Ended, 1, 0, 0},
        Row{"ParkedDoubleClickOpensEditor", Parked, {DoubleClick}, Parked, 0, 0, 0, true},
        Row{"ParkedRightButtonOpensTrayMenu", Parked, {RightButton}, Parked, 0, 0, 0, false, true},
        Row{"ParkedOtherMouseMessageDoesNothing", Parked, {OtherMouse}, Parked, 0, 0, 0},
        Row{"ParkedMainProgramRecalls", Parked, {MainProgram}, Recalled, 0, 0, 0},
        Row{"ParkedCloseKeepsOneIcon", Parked, {CloseButton}, Parked, 1, 0, 0},
        Row{"ParkedSessionEndRefused", Parked, {SessionEnd}, Parked, 1, 0, 0},
        Row{"ParkedTimerNoLongerTicks", Parked, {TrayCommand, Tick}, Parked, 1, 0, 0},
        Row{"ParkedBeenden1Ends", Parked, {Beenden1}, Ended, 1, 0, 1},
        Row{"RecalledDoubleClickOpensEditor", Recalled, {DoubleClick}, Recalled, 0, 0, 0, true},
        Row{"RecalledRightButtonOpensTrayMenu", Recalled, {RightButton}, Recalled, 0, 0, 0, false, true},
        Row{"RecalledMainProgramAgain", Recalled, {MainProgram}, Recalled, 0, 0, 0},
        Row{"RecalledTrayCommandParksAgain", Recalled, {TrayCommand, Tick}, Parked, 0, 0, 0},
        Row{"RecalledAfterACloseStaysAtTheTick", Armed, {CloseButton, MainProgram, Tick}, Recalled, 0, 1, 0},
        Row{"RecalledTwoRequestsInOneTickCancel", Recalled, {TrayCommand, TrayCommand, Tick}, Recalled, 0, 0, 0},
        Row{"TrayCommandParksAfterEveryRecall", Recalled,
            {TrayCommand, Tick, MainProgram, TrayCommand, Tick, MainProgram, TrayCommand, Tick}, Parked, 0, 0, 0},
        Row{"RecalledCloseParksAgain", Recalled, {CloseButton}, Parked, 1, 0, 0},
        Row{"RecalledSessionEndParksAgain", Recalled, {SessionEnd}, Parked, 1, 0, 0},
        Row{"RecalledBeenden1Ends", Recalled, {Beenden1}, Ended, 1, 0, 1},
        Row{"RecalledBeenden2Ends", Recalled, {Beenden2}, Ended, 1, 0, 1}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class Tray : public ProgramTest {};

TEST_F(Tray, IconBelongsToTheMainWindowWithItsTipAndImage2AndAnswersTheMouse) {
    putStartFiles();
    startProgram();
    Form1->show();
    // With QuitRequested unset, closing only parks the window, and that brings up the icon
    // examined below.
    Form1->close();
    QSystemTrayIcon* icon = trayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Textdateien"));
    const QImage trayImage = QPixmap(QStringLiteral(":/images/trayicon.png")).toImage();
    // Two null images compare equal, so a missing resource has to be caught before the comparison.
    ASSERT_FALSE(trayImage.isNull());
    EXPECT_EQ(icon->icon().pixmap(32, 32).toImage(), trayImage);

    // What the notification area reports reaches the main window's handler.
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Form2->isVisible());

    // The same close() that parked the window above now ends the program and takes the icon with
    // it.
    QuitRequested = 1;
    Form1->close();
    ASSERT_TRUE(ApplicationTerminated);
    EXPECT_EQ(trayIcon(), nullptr);
}

TEST_F(Tray, Timer1RunsEverySecondFromCreationAndParksOnItsOwnTick) {
    putStartFiles();
    startProgram();
    Form1->show();
    EXPECT_TRUE(Form1->timer()->isActive());
    // Checked before the period is shortened below, since afterwards the real value is gone.
    EXPECT_EQ(Form1->timer()->interval(), 1000);

    // A shorter period so that the real tick comes quickly; the wait is bounded.
    Form1->timer()->setInterval(10);
    Form1->InderTaskleisteablegen1Click();
    QEventLoop loop;
    const QDeadlineTimer bound(5000);
    QTimer poll;
    // The nested loop lets the real timer fire. This second timer leaves the loop once the window
    // is hidden or five seconds have passed, so a tick that never parks shows up as a failed
    // assertion and not as a hanging test.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!Form1->isVisible() || bound.hasExpired())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    ASSERT_FALSE(Form1->isVisible());
    EXPECT_FALSE(Form1->timer()->isActive());
    EXPECT_EQ(trayIconCount(), 1);
    EXPECT_EQ(TrayRequestCount, 0);
}

TEST_F(Tray, BeendenEndsTheRunningMessageLoopWithExitCodeZero) {
    putStartFiles();
    startProgram();
    Form1->show();
    // Runs only once exec() is processing events, because a request to quit given before that has
    // no effect.
    QTimer::singleShot(0, Form1, [] { Form1->Beenden1Click(); });
    // Only a program that never ends reaches this bound.
    QTimer::singleShot(5000, Form1, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(Tray, EndOfSessionIsAllowedOnceBeendenWasGiven) {
    putStartFiles();
    startProgram();
    Form1->show();
    // The refusal also parks the window, which provides the icon looked up below. The second call
    // is allowed and must leave that icon in place.
    EXPECT_FALSE(Form1->QueryEndSession());
    QuitRequested = 1;
    QPointer<QSystemTrayIcon> icon = trayIcon();
    EXPECT_TRUE(Form1->QueryEndSession());
    EXPECT_EQ(trayIcon(), icon.data());
}

}  // namespace
}  // namespace quillon
