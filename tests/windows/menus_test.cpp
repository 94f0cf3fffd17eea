/*
 * Checks the menu bar and the tray menu of the started program: the order of their entries, their
 * access keys and what each entry does when triggered. Two tests flatten a menu into lines of text
 * and compare them with a fixed list. A table pairs entry names with a predicate on the visible
 * effect; a parameterised test triggers one entry per row, and a further test compares the table
 * with the entries found under the main window, so a new entry without a row fails. The last tests
 * look closer at the editor and settings entries.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <ostream>
#include <vector>

#include "data/options_record.h"
#include "hotkey/unit4.h"
#include "program_fixture.h"
#include "shell/program.h"
#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "toolkit/help_context.h"
#include "toolkit/help_window.h"
#include "toolkit/program_values.h"
#include "windows/farben.h"
#include "windows/hot_key_edit.h"
#include "windows/programme.h"
#include "windows/unit2.h"
#include "windows/unit3.h"

namespace quillon {
namespace {

class Menus : public ProgramTest {
protected:
    void SetUp() override {
        putStartFiles();
        startProgram();
        Form1->show();
    }

    // Looks an entry up by object name anywhere below the main window, so it serves both menus. A
    // wrong name records a failure without ending the test and yields null.
    QAction* entry(const char* name) const {
        if (auto* action = Form1->findChild<QAction*>(QLatin1String(name)))
            return action;
        ADD_FAILURE() << "no menu entry " << name;
        return nullptr;
    }

    // One line per entry, submenu entries indented: "component caption", as the user sees the
    // caption (without the access-key marker). Checks on the way what holds for every entry.
    static void describe(const QList<QAction*>& level, const QString& indent, QStringList& lines) {
        for (QAction* action : level) {
            if (action->isSeparator()) {
                lines << indent + action->objectName() + QStringLiteral(" -");
                continue;
            }
            QString caption = action->text();
            caption.remove(QLatin1Char('&'));
            // A submenu is named after its QMenu, since the action that opens it carries no object
            // name of its own; EveryEntryIsInTheTableOfEffects relies on the same difference.
            const QString name = action->menu() ? action->menu()->objectName() : action->objectName();
            lines << indent + name + QLatin1Char(' ') + caption;
            EXPECT_TRUE(action->isEnabled()) << name.toStdString();
            EXPECT_TRUE(action->shortcut().isEmpty()) << name.toStdString();
            EXPECT_FALSE(action->isCheckable()) << name.toStdString();
            EXPECT_TRUE(action->icon().isNull()) << name.toStdString();
            if (action->menu())
                describe(action->menu()->actions(), indent + QStringLiteral("  "), lines);
        }
    }

    // Each entry of a level has its own access key; submenus are levels of their own.
    static void expectDistinctAccessKeys(const QList<QAction*>& level) {
        // The set is new for each call, so the recursion lets a submenu reuse a key of its parent
        // level.
        QSet<int> keys;
        for (QAction* action : level) {
            if (action->isSeparator())
                continue;
            // mnemonic() turns the letter after the & into an Alt combination and is empty for a
            // caption without a marker, so a forgotten marker fails here as well as a duplicate.
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            EXPECT_FALSE(key.isEmpty()) << action->text().toStdString();
            EXPECT_FALSE(keys.contains(key[0].toCombined())) << action->text().toStdString();
            keys.insert(key[0].toCombined());
            if (action->menu())
                expectDistinctAccessKeys(action->menu()->actions());
        }
    }

    QMenuBar* menuBar() const { return Form1->findChild<QMenuBar*>(QStringLiteral("MainMenu1")); }
    QMenu* trayMenu() const { return Form1->findChild<QMenu*>(QStringLiteral("PopupMenu1")); }
};

TEST_F(Menus, MenuBarEntriesInOrder) {
    // Shows that the menu bar found by name is the one the window really uses, before its entries
    // are compared.
    ASSERT_EQ(Form1->menuBar(), menuBar());
    QStringList lines;
    describe(menuBar()->actions(), QString(), lines);
    EXPECT_EQ(lines, QStringList({
                         QStringLiteral("extebearbeiten1 Datei"),
                         QStringLiteral("  extebearbeiten2 Texte bearbeiten/ändern"),
                         QStringLiteral("  exteanzeigen2 Texte anzeigen"),
                         QStringLiteral("Sonstiges1 Sonstiges"),
                         QStringLiteral("  Einstellungen1 Einstellungen"),
                         QStringLiteral("  Farben1 Farben"),
                         QStringLiteral("  WeitereProgramme2 Weitere Programme"),
                         QStringLiteral("  Autor1 Autor"),
                         QStringLiteral("  AufUpdateberprfen1 Auf Update überprüfen"),
                         QStringLiteral("Hilfe1 Hilfe"),
                         QStringLiteral("  Schnellstart1 Schnellstart"),
                         QStringLiteral("  Hilfe2 Hilfe"),
                         QStringLiteral("  WeitereProgramme3 Weitere Programme"),
                         QStringLiteral("InderTaskleisteablegen1 In die Taskleiste ablegen"),
                         QStringLiteral("Beenden2 Beenden"),
                     }));
    expectDistinctAccessKeys(menuBar()->actions());
}

TEST_F(Menus, TrayMenuEntriesInOrderWithTheSeparator) {
    QStringList lines;
    describe(trayMenu()->actions(), QString(), lines);
    EXPECT_EQ(lines, QStringList({
                         QStringLiteral("Merkzettelanzeigen1 Text anzeigen"),
                         QStringLiteral("exterstellen1 Text erstellen/bearbeiten"),
                         QStringLiteral("WeitereProgramme1 Weitere Programme "),
                         QStringLiteral("AufUpdatesprfen1 Auf Updates prüfen"),
                         QStringLiteral("Hauptprogrammstarten1 Hauptprogramm starten"),
                         QStringLiteral("N1 -"),
                         QStringLiteral("Beenden1 Beenden"),
                     }));
    expectDistinctAccessKeys(trayMenu()->actions());
}

// What choosing one entry does, seen from outside the handler.
struct EntryCase {
    const char* entry;
    // Must be false before the entry is triggered and true afterwards, so it has to test something
    // that the start-up state does not already fulfil.
    std::function<bool(const FakeDesktop&, const ScriptedDialogs&)> effect;
    // The state before the trigger. An entry whose effect is to show the main window needs false
    // here, otherwise its effect would hold from the start.
    bool mainWindowShown = true;
    // The value expected of ApplicationTerminated after the trigger.
    bool ends = false;
};

std::ostream& operator<<(std::ostream& out, const EntryCase& c) {
    return out << c.entry;
}

// The shown windows that the desktop could put under the main window, by caption. The desktop
// keeps a window above the main window when it stays on top itself or is a dialog that belongs,
// through its owners, to a window kept above (X11 names the owner of dialogs only).
bool keptAboveMainWindow(const QWidget* window) {
    if (window == Form1 || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return true;
    // Without a native window there is no owner to ask for, so the dialog counts as not kept
    // above.
    if (window->windowType() != Qt::Dialog || !window->windowHandle())
        return false;
    // The owner is a QWindow, while the flags and the type are read from widgets. The loop finds
    // the widget with that handle and asks the same question of it, so a dialog owned by a dialog
    // owned by Form1 takes two steps up and ends in true.
    const QWindow* owner = window->windowHandle()->transientParent();
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (owner && other->windowHandle() == owner)
            return keptAboveMainWindow(other);
    }
    return false;
}

QStringList windowsUnderMainWindow() {
    QStringList under;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // Popups are left out; only other visible windows are reported, and an empty list is the
        // result the tests want.
        if (window->isVisible() && window->windowType() != Qt::Popup && !keptAboveMainWindow(window))
            under << window->windowTitle();
    }
    return under;
}

bool helpShows(const char* topic) {
    return helpWindow() && helpWindow()->isVisible() && helpWindow()->browser()->source().path() == QLatin1String(topic);
}

// The comparison with a one-element vector also fails when the updater is started twice or another
// file is started besides it.
bool updaterStartedAndMainWindowParked(const FakeDesktop& fake) {
    return fake.startedFiles == std::vector<QString>{AppDir + QStringLiteral("Update.Exe")} && !Form1->isVisible() &&
           trayIconCount() == 1;
}

// Each row is read by entry name, so the order is free, but a name may appear only once: the names
// become test names and are compared with the real entries as sorted lists. Rows without the last
// two values start with the main window shown and expect the program to go on running.
const EntryCase kEntryCases[] = {
    {"extebearbeiten2", [](auto&, auto&) { return Form2->isVisible(); }},
    {"exteanzeigen2", [](auto&, auto&) { return Form4->isVisible(); }},
    {"Einstellungen1", [](auto&, auto&) { return Form3->isVisible(); }},
    {"Farben1", [](auto&, auto&) { return Farbe->isVisible(); }},
    {"WeitereProgramme2", [](auto&, auto&) { return Programm->isVisible(); }},
    {"Autor1", [](auto&, const ScriptedDialogs& boxes) { return boxes.texts(ScriptedDialogs::Kind::Information).size() == 1; }},
    {"AufUpdateberprfen1", [](const FakeDesktop& fake, auto&) { return updaterStartedAndMainWindowParked(fake); }},
    {"Schnellstart1", [](auto&, auto&) { return helpShows("/schnellstart.htm"); }},
    {"Hilfe2", [](auto&, auto&) { return helpShows("/start.htm"); }},
    {"WeitereProgramme3", [](auto&, auto&) { return Programm->isVisible(); }},
    {"InderTaskleisteablegen1", [](auto&, auto&) { return TrayRequestCount == 1; }},
    {"Beenden2", [](auto&, auto&) { return QuitRequested == 1 && !Form1->isVisible(); }, true, true},
    {"Merkzettelanzeigen1", [](auto&, auto&) { return Form4->isVisible(); }},
    {"exterstellen1", [](auto&, auto&) { return Form2->isVisible(); }},
    {"WeitereProgramme1", [](auto&, auto&) { return Programm->isVisible(); }},
    {"AufUpdatesprfen1", [](const FakeDesktop& fake, auto&) { return updaterStartedAndMainWindowParked(fake); }},
    {"Hauptprogrammstarten1", [](auto&, auto&) { return Form1->isVisible(); }, false},
    {"Beenden1", [](auto&, auto&) { return QuitRequested == 1 && !Form1->isVisible(); }, true, true},
};

class MenuEntry : public Menus, public ::testing::WithParamInterface<EntryCase> {
protected:
    // Replaces the set-up of Menus instead of extending it, because that one always shows the main
    // window and puts no help file in place, which the two help entries need.
    void SetUp() override {
        putStartFiles();
        putBuiltHelpFile();
        startProgram();
        if (GetParam().mainWindowShown)
            Form1->show();
    }
};

TEST_P(MenuEntry, ReachesItsWindowOrActionInFrontOfTheMainWindow) {
    const EntryCase& c = GetParam();
    // Guards against an effect that already holds; without it the check after the trigger could
    // pass although the entry did nothing.
    ASSERT_FALSE(c.effect(*fake, *boxes));
    QAction* action = entry(c.entry);
    ASSERT_NE(action, nullptr);
    // The settings window is modal: it is looked at while it is shown, then closed.
    bool modalSettingsShown = false;
    if (action == entry("Einstellungen1")) {
        // Queued before the trigger, because trigger() does not return while the modal window is
        // open. The timer fires in that window's own event loop, and reject() then lets trigger()
        // return.
        QTimer::singleShot(0, Form3, [&] {
            modalSettingsShown = c.effect(*fake, *boxes);
            EXPECT_EQ(windowsUnderMainWindow(), QStringList());
            Form3->reject();
        });
    }
    action->trigger();
    EXPECT_EQ(ApplicationTerminated, c.ends);
    // The settings window is closed again by now, so its effect no longer holds and the value
    // noted in the timer stands in for it.
    EXPECT_TRUE(modalSettingsShown || c.effect(*fake, *boxes));
    EXPECT_EQ(windowsUnderMainWindow(), QStringList());
}

// The entry names serve as test names, which must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BothMenus, MenuEntry, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.entry); });

TEST_F(Menus, EveryEntryIsInTheTableOfEffects) {
    QStringList entries;
    for (QAction* action : Form1->findChildren<QAction*>()) {
        // Actions without an object name, such as those that open submenus, have no effect of
        // their own to test, and neither have separators.
        if (!action->objectName().isEmpty() && !action->isSeparator())
            entries << action->objectName();
    }
    QStringList covered;
    for (const EntryCase& c : kEntryCases)
        covered << QLatin1String(c.entry);
    // Sorting removes the order but keeps duplicates, so a missing row, a surplus row and a
    // repeated row all show up as a difference.
    entries.sort();
    covered.sort();
    EXPECT_EQ(entries, covered);
}

TEST_F(Menus, TheTwoEditorEntriesDifferInWhatTheEditorKeeps) {
    auto* speichern = Form2->findChild<QPushButton*>(QStringLiteral("Button2"));
    // Both entries open the same editor. With unsaved text in it, exterstellen1 leaves the text
    // and the enabled button alone, while extebearbeiten2 empties the text and disables the
    // button.
    for (const auto& [name, keeps] : {std::pair{"exterstellen1", true}, {"extebearbeiten2", false}}) {
        SCOPED_TRACE(name);
        // The second round starts with the editor still open from the first, so it is hidden to
        // make the visibility check mean something.
        Form2->hide();
        Form2->setMemoText(QStringLiteral("Ungespeichert\r\n"));
        ASSERT_TRUE(speichern->isEnabled());
        entry(name)->trigger();
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_EQ(Form2->memoText(), keeps ? QStringLiteral("Ungespeichert\r\n") : QString());
        EXPECT_EQ(speichern->isEnabled(), keeps);
    }
}

TEST_F(Menus, EinstellungenRereadsTheFileAndLoadsTheControlsBeforeShowingModally) {
    struct Case {
        qint32 trayAtStart;
        bool tickedBefore;
        bool tickedAfter;
    };
    // A stored 1 ticks the box and 0 clears it, each tried from the opposite state. A stored 2
    // leaves the box as it was, so it is tried from both states: ticked stays ticked, and clear
    // stays clear.
    for (const Case& c : {Case{1, false, true}, Case{0, true, false}, Case{2, true, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.trayAtStart);
        TOptRecord changed{};
        changed.setHotKeyValue(0x4055);
        changed.setVKey(0x55);
        changed.setTrayAtStart(c.trayAtStart);
        // Written while the program is already running, so the new hotkey can reach Options only
        // if the entry reads the file again. The record goes to disk as its raw bytes.
        putFile(QStringLiteral("Quillon.kfg"), QByteArray(reinterpret_cast<const char*>(&changed), sizeof changed));
        auto* checkBox = Form3->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        checkBox->setChecked(c.tickedBefore);

        QWidget* modal = nullptr;
        quint16 shownHotKey = 0;
        bool shownTicked = false;
        // The values are copied while the window is open and checked after trigger() has returned,
        // which shows that the controls were loaded before the window appeared rather than after
        // it closed.
        QTimer::singleShot(0, Form3, [&] {
            modal = QApplication::activeModalWidget();
            shownHotKey = Form3->findChild<HotKeyEdit*>(QStringLiteral("HotKey1"))->value();
            shownTicked = checkBox->isChecked();
            Form3->reject();
        });
        entry("Einstellungen1")->trigger();

        EXPECT_EQ(modal, Form3);
        EXPECT_EQ(Options.hotKeyValue(), 0x4055);
        EXPECT_EQ(shownHotKey, 0x4055);
        EXPECT_EQ(shownTicked, c.tickedAfter);
        EXPECT_FALSE(Form3->isVisible());
    }
}

}  // namespace
}  // namespace quillon
