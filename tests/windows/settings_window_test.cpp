#include <QCheckBox>
#include <QFile>
#include <set>
#include <tuple>
#include <vector>
#include <QLabel>
#include <QPushButton>

#include "data/options_file.h"
#include "data/options_record.h"
#include "hotkey/hotkey_values.h"
#include "program_fixture.h"
#include "shell/program.h"
#include "shell/unit1.h"
#include "toolkit/help_context.h"
#include "toolkit/help_window.h"
#include "toolkit/program_values.h"
#include "window_input.h"
#include "windows/hot_key_edit.h"
#include "windows/unit3.h"
#include "windows/unit3_options.h"

namespace quillon {
namespace {

class SettingsWindow : public ProgramTest {
protected:
    void SetUp() override { putStartFiles(); }

    void putSettings(const TOptRecord& record) {
        // The file is the record's memory image, so the layout of TOptRecord is also the file
        // format.
        putFile(QStringLiteral("Quillon.kfg"), QByteArray(reinterpret_cast<const char*>(&record), sizeof record));
    }
    TOptRecord storedSettings() const {
        TOptRecord record{};
        const QByteArray bytes = fileBytes(QStringLiteral("Quillon.kfg"));
        // This expectation does not stop the helper, so the copy below is limited to the shorter
        // of file and record; a missing file leaves the record zeroed.
        EXPECT_EQ(bytes.size(), 297);
        std::memcpy(&record, bytes.constData(), std::min<size_t>(sizeof record, static_cast<size_t>(bytes.size())));
        return record;
    }
    // What "Einstellungen" does before showing the window modally.
    void openSettings() {
        // The order matters: Options must be read from the file before the controls are filled
        // from it.
        opt_lesen();
        Form3->loadControlsFromOptions();
        Form3->show();
    }

    HotKeyEdit* hotKey() const { return Form3->findChild<HotKeyEdit*>(QStringLiteral("HotKey1")); }
    QCheckBox* checkBox() const { return Form3->findChild<QCheckBox*>(QStringLiteral("CheckBox1")); }
    QString label1() const { return Form3->findChild<QLabel*>(QStringLiteral("Label1"))->text(); }
};

TEST_F(SettingsWindow, ButtonsSitAroundTheMiddleAndTabOrderFollowsTheForm) {
    startProgram();
    EXPECT_EQ(Form3->windowTitle(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(Form3->size(), QSize(381, 166));
    // 0x4054 is 0x40 for Ctrl in the high byte and 0x54, the code of T, in the low byte. It is the
    // control's value before openSettings loads the stored one.
    EXPECT_EQ(hotKey()->value(), 0x4054);

    // With a frame no wider than the window, half is 381 / 2 = 190, which puts the buttons at x =
    // 63, 143 and 222.
    const int half = Form3->frameGeometry().width() / 2;
    EXPECT_EQ(Form3->findChild<QPushButton*>(QStringLiteral("Button1"))->geometry(), QRect(half - 127, 8, 75, 25));
    EXPECT_EQ(Form3->findChild<QPushButton*>(QStringLiteral("Button2"))->geometry(), QRect(half - 47, 8, 75, 25));
    EXPECT_EQ(Form3->findChild<QPushButton*>(QStringLiteral("Button4"))->geometry(), QRect(half + 32, 8, 75, 25));

    QStringList order;
    QWidget* w = checkBox();
    // The focus chain is a ring, so the walk ends when it is back at the check box. It starts
    // there too, which is why the test comes after the body. Widgets that Tab does not reach are
    // passed over.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != checkBox());
    EXPECT_EQ(order, QStringList({"CheckBox1", "Button1", "Button2", "Button4", "HotKey1", "Button3"}));
}

// Where the hotkey arrives another way (Wayland's "quillon --picker"), a line under the notes says
// how: the window grows by it and the buttons move down below it; elsewhere there is no line.
TEST_F(SettingsWindow, ShowsHowTheHotkeyArrivesWhereRegisteringIsNotAllItTakes) {
    // Must be set before startProgram, since the size and the label are checked for a window made
    // with this text.
    fake->hotkeyWay = QStringLiteral("Hotkey unter Wayland: der Befehl \"/opt/quillon/quillon --picker\", in den "
                                     "Tastatur-Einstellungen des Desktops einer Tastenkombination zugewiesen.");
    startProgram();
    openSettings();
    const auto* way = Form3->findChild<QLabel*>(QStringLiteral("HotkeyWay"));
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(way->text(), fake->hotkeyWay);
    EXPECT_TRUE(way->isVisible());
    const QWidget* notes = Form3->findChild<QLabel*>(QStringLiteral("Label2"));
    const QWidget* panel = Form3->findChild<QFrame*>(QStringLiteral("Panel1"));
    EXPECT_GT(way->y(), notes->geometry().bottom());
    EXPECT_GT(panel->y(), way->geometry().bottom());
    EXPECT_GE(way->height(), way->heightForWidth(way->width()));  // the whole text, wrapped
    // QRect::bottom() is y + height - 1, so the panel ends exactly at the window's lower edge when
    // one is added.
    EXPECT_EQ(Form3->height(), panel->geometry().bottom() + 1);
    EXPECT_EQ(Form3->width(), 381);
    // The first set of windows has to go before startProgram can build another within the same
    // test.
    destroyWindows();

    fake->hotkeyWay.clear();
    startProgram();
    EXPECT_EQ(Form3->findChild<QLabel*>(QStringLiteral("HotkeyWay")), nullptr);
    EXPECT_EQ(Form3->size(), QSize(381, 166));
}

// The desktop answers about its shortcut after the start: the window, made at the start, names
// the way as it stands when it is opened, laid out as a window made with that line.
TEST_F(SettingsWindow, NamesTheHotkeyWayAsItStandsWhenOpened) {
    const QString asked = QStringLiteral("Hotkey über das Desktop-Portal: die Tastenkombination, die der Desktop für "
                                         "Quillon einrichtet (in seinen Einstellungen änderbar; vorgeschlagen: Strg+K).");
    const QString bound = QStringLiteral("Hotkey über das Desktop-Portal: Ctrl+K.");
    // Text, geometries and window size are taken as one tuple, so two layouts can be compared as a
    // whole.
    const auto layout = [] {
        const auto* way = Form3->findChild<QLabel*>(QStringLiteral("HotkeyWay"));
        const QWidget* panel = Form3->findChild<QFrame*>(QStringLiteral("Panel1"));
        return std::tuple(way->text(), way->geometry(), panel->geometry(), Form3->size());
    };
    // The short text is laid out from creation first and serves as the reference for the reopened
    // window below.
    fake->hotkeyWay = bound;
    startProgram();
    openSettings();
    const auto madeBound = layout();
    destroyWindows();

    fake->hotkeyWay = asked;
    startProgram();
    openSettings();
    const auto madeAsked = layout();
    // Closing, unlike destroyWindows, keeps the window object, so the next openSettings has to
    // update the existing label and layout.
    Form3->close();
    fake->hotkeyWay = bound;
    openSettings();
    // Without this difference the next comparison would also hold if reopening laid out nothing
    // anew.
    EXPECT_NE(madeAsked, madeBound);  // the long line takes more rows than the short one
    EXPECT_EQ(layout(), madeBound);
    EXPECT_TRUE(Form3->findChild<QLabel*>(QStringLiteral("HotkeyWay"))->isVisible());
    // The existing label is reused; a second one of the same name would otherwise stay hidden from
    // findChild.
    EXPECT_EQ(Form3->findChildren<QLabel*>(QStringLiteral("HotkeyWay")).size(), 1);
}

TEST_F(SettingsWindow, HotkeyControlTurnsEveryKeyIntoCtrlPlusThatKey) {
    startProgram();
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint16 value;
        const char16_t* text;
    };
    // The value is 0x4000 for Ctrl plus the key code: K is 0x4B, which gives 0x404B whatever
    // modifiers were held. Shift with "!" counts as the 1 key, 0x31, and the keypad 5 has its own
    // code, 0x65. The rows share one control and their order matters: the last two expect the
    // value that the Ö row left behind.
    const Case cases[] = {
        {Qt::Key_K, Qt::NoModifier, 0x404B, u"Strg + K"},
        {Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier, 0x404B, u"Strg + K"},
        {Qt::Key_7, Qt::ControlModifier | Qt::AltModifier, 0x4037, u"Strg + 7"},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x4031, u"Strg + 1"},
        {Qt::Key_F1, Qt::ShiftModifier, 0x4070, u"Strg + F1"},
        {Qt::Key_5, Qt::KeypadModifier, 0x4065, u"Strg + Num 5"},
        {Qt::Key_Space, Qt::NoModifier, 0x4020, u"Strg + Leertaste"},
        {Qt::Key_Odiaeresis, Qt::NoModifier, 0x40BA, u"Strg + ;"},
        // Modifiers and locks alone change nothing.
        {Qt::Key_Control, Qt::ControlModifier, 0x40BA, u"Strg + ;"},
        {Qt::Key_CapsLock, Qt::NoModifier, 0x40BA, u"Strg + ;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        typeKey(hotKey(), c.key, c.modifiers);
        EXPECT_EQ(hotKey()->value(), c.value);
        EXPECT_EQ(hotKey()->text(), QString::fromUtf16(c.text));
    }
    // Zero stands for no hotkey and shows as empty text.
    hotKey()->setValue(0);
    EXPECT_EQ(hotKey()->text(), QString());
    // 0xC0 is Ctrl (0x40) plus Alt (0x80). A value set by code keeps its Alt, while typed keys are
    // reduced to Ctrl.
    hotKey()->setValue(0xC054);
    EXPECT_EQ(hotKey()->text(), QStringLiteral("Strg + Alt + T"));
}

TEST_F(SettingsWindow, ShowingFocusesTheHotkeyControlAndTabLeavesIt) {
    startProgram();
    openSettings();
    EXPECT_EQ(Form3->focusWidget(), hotKey());
    typeKey(hotKey(), Qt::Key_Tab);
    EXPECT_EQ(Form3->focusWidget()->objectName(), QStringLiteral("Button3"));
    // Still zero, so Tab moved the focus without being taken as a hotkey.
    EXPECT_EQ(hotKey()->value(), 0);
}

TEST_F(SettingsWindow, OpeningLoadsTheControlsAndLeavesTheBoxAloneForOtherTrayValues) {
    startProgram();
    openSettings();  // fresh start: all-zero record
    EXPECT_EQ(hotKey()->value(), 0);
    EXPECT_EQ(hotKey()->text(), QString());
    EXPECT_FALSE(checkBox()->isChecked());

    // Each round starts with the box as the previous one left it. The 0 after -1 shows a checked
    // box being cleared, and 7 then meets a box that is already clear.
    for (const auto& [stored, checked] : {std::pair{1, true}, {2, true}, {-1, true}, {0, false}, {7, false}}) {
        SCOPED_TRACE(stored);
        TOptRecord record{};
        record.setTrayAtStart(stored);
        record.setHotKeyValue(0x404B);
        putSettings(record);
        openSettings();
        EXPECT_EQ(checkBox()->isChecked(), checked);
        EXPECT_EQ(hotKey()->value(), 0x404B);
    }
}

TEST_F(SettingsWindow, SpeichernWritesTheBoxTheControlAndTheKeyInForce) {
    // The record starts with T in its three hotkey fields, so after the save it is visible which
    // of them changed. The 0xAB filling shows that bytes the window does not edit survive the
    // round trip.
    TOptRecord start{};
    start.setHotKeyValue(0x4054);
    start.setVKey(0x54);
    start.setHotKeyTextBytes("(Strg+T)");
    std::memset(start.Reserved3, 0xAB, sizeof start.Reserved3);
    putSettings(start);
    startProgram();
    openSettings();

    // Typing K changes the control alone; CurrentVKey and the label text in Options still belong
    // to T when Button1 saves.
    checkBox()->setChecked(true);
    typeKey(hotKey(), Qt::Key_K);
    press(Form3, "Button1");

    // Without "Hotkey registrieren" the key in force stays T: a restart keeps the old hotkey.
    const TOptRecord saved = storedSettings();
    EXPECT_EQ(saved.trayAtStart(), 1);
    // The value is stored in four bytes with the lowest first, so 0x404B becomes 4B 40 00 00.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(saved.HotKeyValue), 4), QByteArray("\x4B\x40\0\0", 4));
    EXPECT_EQ(saved.vKey(), 0x54);
    EXPECT_EQ(saved.hotKeyTextBytes(), "(Strg+T)");
    EXPECT_EQ(saved.Reserved3[100], 0xAB);
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_TRUE(boxes->shown.empty());

    // Saving again with the box cleared must write 0 over the earlier 1.
    checkBox()->setChecked(false);
    press(Form3, "Button1");
    EXPECT_EQ(storedSettings().trayAtStart(), 0);
}

// Settings that cannot be saved are named, with the path and the reason, in the error box; the
// window stays open with the user's choice, and what is there stays as it was.
TEST_F(SettingsWindow, SpeichernThatCannotSaveNamesThePathAndTheReason) {
    const QString kfg = AppDir + QStringLiteral("Quillon.kfg");
    std::vector<NoPlainFile> cases = noPlainSettingsFiles();
    cases.push_back({"write-protected", [&] {
                         putSettings(TOptRecord{});
                         QFile::setPermissions(kfg, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
                     }, QStringLiteral("Die Datei ist schreibgeschützt")});
    for (const NoPlainFile& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        const int before = fileTypeAt(kfg);
        startProgram();
        openSettings();
        boxes->shown.clear();
        checkBox()->setChecked(true);
        press(Form3, "Button1");

        const auto errors = boxes->texts(ScriptedDialogs::Kind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], QStringLiteral("E/A-Fehler beim Schreiben von „%1“: %2.").arg(kfg, c.reason));
        EXPECT_TRUE(Form3->isVisible());
        EXPECT_TRUE(checkBox()->isChecked());
        EXPECT_EQ(fileTypeAt(kfg), before);
        destroyWindows();
        removeAll(kfg);
    }
}

TEST_F(SettingsWindow, HotkeyRegistrierenThenSpeichernStoresTheNewLabelAndKey) {
    startProgram();
    openSettings();
    typeKey(hotKey(), Qt::Key_K);
    // Cleared right before the press, so registrations made during start-up are not counted.
    fake->registrations.clear();
    press(Form3, "Button3");

    EXPECT_EQ(label1(), QStringLiteral("(Strg+K) wurde registriert."));
    EXPECT_EQ(CurrentVKey, 0x4B);
    // One press registers twice, both times with the same window, id, modifier and key.
    ASSERT_EQ(fake->registrations.size(), 2u);
    for (const FakeDesktop::Registration& r : fake->registrations) {
        EXPECT_EQ(r.window, Form3);
        EXPECT_EQ(r.id, SettingsHotKeyAtom);
        EXPECT_EQ(r.modifiers, Modifier::Control);
        EXPECT_EQ(r.key, 0x4Bu);
    }
    EXPECT_EQ(SettingsHotKeyAtom, fake->hotKeyId(QStringLiteral("hotkey1")));
    // Until the save, this field of Options holds the atom and not a key combination; Button1 then
    // replaces it with the control's 0x404B.
    EXPECT_EQ(Options.hotKeyValue(), SettingsHotKeyAtom);
    // Registering reserves the combination on the settings window only; nothing is written yet.
    EXPECT_EQ(storedSettings().vKey(), 0);

    press(Form3, "Button1");
    const TOptRecord saved = storedSettings();
    EXPECT_EQ(saved.hotKeyTextBytes(), "(Strg+K)");
    EXPECT_EQ(saved.vKey(), 0x4B);
    EXPECT_EQ(saved.hotKeyValue(), 0x404B);  // the control's value, written after the atom
}

TEST_F(SettingsWindow, LabelNamesTheKeyAsTheControlDoes) {
    startProgram();
    openSettings();
    typeKey(hotKey(), Qt::Key_F5);
    press(Form3, "Button3");
    EXPECT_EQ(label1(), QStringLiteral("(Strg+F5) wurde registriert."));
    typeKey(hotKey(), Qt::Key_PageUp);
    EXPECT_EQ(hotKey()->text(), QStringLiteral("Strg + Bild-auf"));
    press(Form3, "Button3");
    EXPECT_EQ(label1(), QStringLiteral("(Strg+Bild-auf) wurde registriert."));
    press(Form3, "Button2");
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   (Strg+Bild-auf)"));
}

TEST_F(SettingsWindow, ReopeningDropsTheUnsavedRegistrationButKeepsTheKeyInForce) {
    TOptRecord start{};
    start.setVKey(0x54);
    start.setHotKeyTextBytes("(Strg+T)");
    putSettings(start);
    startProgram();
    openSettings();
    typeKey(hotKey(), Qt::Key_K);
    press(Form3, "Button3");
    // Closes the window without saving, so the file still holds T.
    press(Form3, "Button2");
    // Reading the file again puts "(Strg+T)" back into Options, but CurrentVKey stays at 0x4B from
    // the registration. The save that follows takes its text from the first and its key from the
    // second, so the stored record mixes both. Label1 is not reset by reopening either.
    openSettings();
    press(Form3, "Button1");

    const TOptRecord saved = storedSettings();
    EXPECT_EQ(saved.vKey(), 0x4B);
    EXPECT_EQ(saved.hotKeyTextBytes(), "(Strg+T)");
    EXPECT_EQ(label1(), QStringLiteral("(Strg+K) wurde registriert."));
}

TEST_F(SettingsWindow, BeendenClosesAndRebuildsTheMainCaption) {
    startProgram();
    openSettings();
    typeKey(hotKey(), Qt::Key_K);
    press(Form3, "Button3");
    // Registering alone leaves the main caption as it was; Button2 is what rebuilds it from the
    // label text in Options.
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   "));

    press(Form3, "Button2");
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   (Strg+K)"));

    // The title-bar close only closes.
    Options.setHotKeyTextBytes("(Strg+X)");
    // Options now differs from the caption, and this call also reloads it from the file, where K
    // was never saved. A rebuild on closing would therefore lose "(Strg+K)".
    openSettings();
    Form3->close();
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   (Strg+K)"));
}

// Follows which windows a modal window blocks.
class BlockWatch : public QObject {
public:
    // Installed on the application object, the filter sees the events of its windows without being
    // attached to each one.
    BlockWatch() { qApp->installEventFilter(this); }
    ~BlockWatch() override { qApp->removeEventFilter(this); }
    // Holds pointers for comparison and never follows them, so an entry may outlive its window.
    std::set<QObject*> blocked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked)
            blocked.insert(watched);
        else if (event->type() == QEvent::WindowUnblocked)
            blocked.erase(watched);
        // Returning false lets each event go on to its receiver, so watching does not change the
        // blocking itself.
        return false;
    }
};

TEST_F(SettingsWindow, HilfeShowsTheSettingsTopicAndTakesInputWhileTheWindowIsModal) {
    // Replaces the four-byte help file from SetUp, because this test needs a real topic page to
    // open.
    putBuiltHelpFile();
    startProgram();
    // Must exist before the settings window is shown, since a block event sent earlier would be
    // missed.
    BlockWatch watch;
    Form1->show();
    Form1->Hilfe2Click();  // help already open from the main menu
    ASSERT_NE(helpWindow(), nullptr);
    // Set while the window is still hidden, because modality takes effect when a window is shown.
    Form3->setWindowModality(Qt::ApplicationModal);  // as while it is shown modally
    openSettings();
    // Confirms that the open help window really is blocked first, so the later check proves that
    // Button4 freed it.
    EXPECT_TRUE(watch.blocked.count(helpWindow()));

    press(Form3, "Button4");
    EXPECT_TRUE(helpWindow()->isVisible());
    EXPECT_EQ(helpWindow()->browser()->source().path(), QStringLiteral("/einstellungen.htm"));
    EXPECT_FALSE(watch.blocked.count(helpWindow()));
    // The main window stays blocked, so the settings window is still modal and help alone was let
    // through.
    EXPECT_TRUE(watch.blocked.count(Form1));
    EXPECT_TRUE(boxes->shown.empty());
}

}  // namespace
}  // namespace quillon
