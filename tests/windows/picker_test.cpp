#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "data/code_page.h"
#include "data/file_names.h"
#include "data/options_record.h"
#include "hotkey/file_list_box.h"
#include "hotkey/unit4.h"
#include "program_fixture.h"
#include "shell/program.h"
#include "shell/unit1.h"
#include "toolkit/program_values.h"

namespace quillon {
namespace {

constexpr WindowHandle kEditor = 0x1200001;
constexpr WindowHandle kOtherProgram = 0x1400001;

// The warning lines of the picker's log category while it lives.
class HotkeyLog {
public:
    HotkeyLog() {
        lines().clear();
        previous_ = qInstallMessageHandler(&HotkeyLog::handle);
    }
    ~HotkeyLog() { qInstallMessageHandler(previous_); }
    HotkeyLog(const HotkeyLog&) = delete;
    HotkeyLog& operator=(const HotkeyLog&) = delete;

    static std::vector<QString>& lines() {
        static std::vector<QString> seen;
        return seen;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg && qstrcmp(context.category, "quillon.hotkey") == 0)
            lines().push_back(message);
    }

    QtMessageHandler previous_ = nullptr;
};

class Picker : public ProgramTest {
protected:
    // Starts the program with these snippet files in Mustertexte.
    void startWith(const std::map<QString, QByteArray>& snippets) {
        putStartFiles();
        QDir(AppDir).mkdir(QStringLiteral("Mustertexte"));
        for (const auto& [name, bytes] : snippets)
            putFile(QStringLiteral("Mustertexte/") + name, bytes);
        startProgram();
        fake->useUsLayout();
        fake->titles[kEditor] = QStringLiteral("Brief.odt - Editor");
        fake->titles[kOtherProgram] = QStringLiteral("xterm");
    }

    // The user works in `window` and presses the main window's hotkey.
    void hotkeyIn(WindowHandle window) {
        fake->foreground = window;
        Form1->WMHotKey(Form1->FHotKey);
    }

    FileListBox* list() const { return Form4->FileListBox1(); }

    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i)
            names.append(list()->item(i)->text());
        return names;
    }

    void click(const QString& name) {
        const auto found = list()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list()->visualItemRect(found.front()).center());
    }

    // What a program in front would have received from the key events so far.
    QString typed() const {
        std::map<qint16, char16_t> characterOf;
        for (const auto& [character, scan] : fake->layout)
            characterOf[scan] = character;
        QString text;
        int shift = 0;
        for (const FakeDesktop::KeyEvent& e : fake->keyEvents) {
            const int bit = e.key == VirtualKey::Shift ? 1 : e.key == VirtualKey::Control ? 2 : e.key == VirtualKey::Alt ? 4 : 0;
            if (e.character != 0)
                text += QString::fromUcs4(&e.character, 1);
            else if (bit != 0)
                shift = e.up ? shift & ~bit : shift | bit;
            else if (!e.up)
                text += QChar(characterOf.at(static_cast<qint16>(shift << 8 | e.key)));
        }
        return text;
    }

    std::vector<QString> activationCalls() const {
        std::vector<QString> result;
        for (const QString& call : fake->calls)
            if (call.startsWith(QStringLiteral("bringToFront")))
                result.push_back(call);
        return result;
    }

    static QString activation(WindowHandle window) { return QStringLiteral("bringToFront %1").arg(window); }
};

TEST_F(Picker, FormAsDesignedAndHiddenUntilAsked) {
    startWith({});
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen"));
    EXPECT_EQ(Form4->size(), QSize(394, 400));
    EXPECT_EQ(Form4->minimumSize(), Form4->maximumSize());
    EXPECT_TRUE(Form4->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* button = Form4->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Beenden"));
    EXPECT_EQ(button->mapTo(Form4, QPoint(0, 0)), QPoint(152, 355 + 8));
    EXPECT_EQ(list()->geometry(), QRect(0, 0, 394, 355));

    Form1->Merkzettelanzeigen1Click();
    EXPECT_TRUE(Form4->isVisible());
}

TEST_F(Picker, CreationReservesCtrlTAndCtrlEOnThePicker) {
    startWith({});
    const quint16 hotkey1 = fake->hotKeyId(QStringLiteral("Hotkey1"));
    const quint16 hotkey2 = fake->hotKeyId(QStringLiteral("Hotkey2"));
    std::vector<std::tuple<quint16, quint32, quint32>> picker;
    for (const auto& r : fake->registrations)
        if (r.window == Form4)
            picker.emplace_back(r.id, r.modifiers, r.key);
    EXPECT_EQ(picker, (std::vector<std::tuple<quint16, quint32, quint32>>{{hotkey1, Modifier::Control, 0x54},
                                                                          {hotkey2, Modifier::Control, 0x45}}));
    EXPECT_EQ(Form4->FHotKey, hotkey2);
    EXPECT_EQ(Form4->FLastWindowHWND, 0u);

    // Held, but answered by nothing.
    fake->foreground = kEditor;
    EXPECT_TRUE(fake->pressHotKey(Modifier::Control, 0x54));
    EXPECT_FALSE(Form4->isVisible());
}

TEST_F(Picker, ConfiguredKeyTBelongsToTheMainWindowAndOpensThePicker) {
    TOptRecord stored{};
    stored.setHotKeyValue(0x4054);
    stored.setVKey(0x54);
    putFile(QStringLiteral("Quillon.kfg"), QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));
    startWith({});
    fake->foreground = kEditor;
    EXPECT_TRUE(fake->pressHotKey(Modifier::Control, 0x54));
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(TargetWindow, kEditor);
}

TEST_F(Picker, HotkeyRemembersTheWindowInFrontAndShowsThePicker) {
    startWith({{QStringLiteral("Gruss.txt"), "Viele Gruesse\r\n"}});
    hotkeyIn(kEditor);

    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen in Brief.odt - Editor"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Gruss.txt")});
    EXPECT_EQ(Form1->FLastWindowHWND, kEditor);
    EXPECT_EQ(TargetWindow, kEditor);
    // The main window is activated while it is shown; parked, it stays hidden and untouched.
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(activationCalls().empty());
    Form1->show();
    hotkeyIn(kEditor);
    const WindowHandle main = fake->handleOf(Form1);
    EXPECT_EQ(activationCalls(), (std::vector{activation(main)}));

    // Pressed again in another program while the picker is open: caption and target follow.
    hotkeyIn(kOtherProgram);
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen in xterm"));
    EXPECT_EQ(TargetWindow, kOtherProgram);
}

TEST_F(Picker, HotkeyIsIgnoredForAnotherIdAndWhileOurOwnWindowsAreInFront) {
    startWith({});
    hotkeyIn(kEditor);
    Form4->hide();
    fake->calls.clear();

    struct Case {
        const char* name;
        WindowHandle foreground;
        quint16 id;
    };
    const Case cases[] = {
        {"another registration's id", kOtherProgram, static_cast<quint16>(Form1->FHotKey + 1)},
        {"main window in front", fake->handleOf(Form1), Form1->FHotKey},
        {"picker in front", fake->handleOf(Form4), Form1->FHotKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->foreground = c.foreground;
        Form1->WMHotKey(c.id);
        EXPECT_FALSE(Form4->isVisible());
        EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen in Brief.odt - Editor"));
        EXPECT_EQ(TargetWindow, kEditor);
        EXPECT_EQ(Form1->FLastWindowHWND, kEditor);
        EXPECT_TRUE(fake->calls.empty());
    }
}

TEST_F(Picker, HotkeyBeforeThePickerExistsIsIgnored) {
    // A box shown during start-up runs the event loop while the later windows are still to come.
    startWith({});
    TForm4* picker = std::exchange(Form4, nullptr);
    hotkeyIn(kEditor);
    Form4 = picker;
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_EQ(Form1->FLastWindowHWND, 0u);
    EXPECT_EQ(TargetWindow, 0u);
}

TEST_F(Picker, CaptionTakesAtMost254CharactersOfTheTitle) {
    startWith({});
    const QString title = QString(250, QLatin1Char('x')) + QStringLiteral("ABCD") + QString(46, QLatin1Char('y'));
    fake->titles[kEditor] = title;
    hotkeyIn(kEditor);
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen in ") + title.left(254));
    EXPECT_TRUE(Form4->windowTitle().endsWith(QStringLiteral("ABCD")));
}

TEST_F(Picker, HotkeyRestoresAMinimisedProgram) {
    startWith({});
    Form1->showMinimized();
    hotkeyIn(kEditor);
    EXPECT_FALSE(Form1->windowState() & Qt::WindowMinimized);
    const WindowHandle main = fake->handleOf(Form1);
    EXPECT_EQ(activationCalls(), (std::vector{activation(main)}));
}

TEST_F(Picker, NoWindowInFrontGivesAnEmptyNameAndSelectionsTypeNothing) {
    startWith({{QStringLiteral("Gruss.txt"), "Hallo\r\n"}});
    hotkeyIn(0);
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen in "));
    EXPECT_EQ(TargetWindow, 0u);
    fake->calls.clear();
    click(QStringLiteral("Gruss.txt"));
    EXPECT_TRUE(activationCalls().empty());
    EXPECT_TRUE(fake->keyEvents.empty());
    EXPECT_EQ(Form4->Memo1(), QStringLiteral("Hallo\r\n"));
}

TEST_F(Picker, ClickBringsTheTargetBackAndTypesEachLineEndAsOneReturn) {
    startWith({{QStringLiteral("Gruss.txt"), "Sehr geehrte Damen,\r\n\r\nmit Gruss"},
               {QStringLiteral("Leer.txt"), ""}});
    hotkeyIn(kEditor);
    fake->foreground = fake->handleOf(Form1);
    fake->calls.clear();

    click(QStringLiteral("Gruss.txt"));
    EXPECT_EQ(activationCalls(), (std::vector{activation(kEditor)}));
    EXPECT_EQ(typed(), QStringLiteral("Sehr geehrte Damen,\r\rmit Gruss\r"));
    EXPECT_EQ(Form4->Memo1(), QStringLiteral("Sehr geehrte Damen,\r\n\r\nmit Gruss\r\n"));
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(list()->selectedName(), QStringLiteral("Gruss.txt"));
    EXPECT_EQ(TargetWindow, kEditor);

    // An empty file brings the target to the front and types nothing.
    fake->keyEvents.clear();
    fake->calls.clear();
    fake->foreground = fake->handleOf(Form4);
    click(QStringLiteral("Leer.txt"));
    EXPECT_EQ(activationCalls(), (std::vector{activation(kEditor)}));
    EXPECT_TRUE(fake->keyEvents.empty());
    EXPECT_EQ(Form4->Memo1(), QString());
}

TEST_F(Picker, EveryClickAndEveryArrowKeyTypesIntoTheSameWindow) {
    startWith({{QStringLiteral("a.txt"), "eins"}, {QStringLiteral("b.txt"), "zwei"}, {QStringLiteral("c.txt"), "drei"}});
    hotkeyIn(kEditor);
    fake->calls.clear();

    click(QStringLiteral("a.txt"));
    click(QStringLiteral("a.txt"));  // the selected entry again: typed again
    click(QStringLiteral("b.txt"));
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down);  // already the last entry: no change, nothing typed
    QTest::keyClick(list(), Qt::Key_Home);
    EXPECT_EQ(typed(), QStringLiteral("eins\reins\rzwei\rdrei\reins\r"));
    EXPECT_EQ(activationCalls().size(), 5u);
    for (const QString& call : activationCalls())
        EXPECT_TRUE(call.endsWith(QString::number(kEditor))) << call.toStdString();
}

// A busy desktop may deliver a click's release where the pointer went next, as a move with the
// button held: the entry pressed on is typed, once, and the next click types its own.
TEST_F(Picker, ReleaseElsewhereTypesTheEntryPressedOn) {
    startWith({{QStringLiteral("a.txt"), "eins"}, {QStringLiteral("b.txt"), ""}, {QStringLiteral("c.txt"), "drei"}});
    hotkeyIn(kEditor);
    const auto at = [&](const char* name) {
        return list()->visualItemRect(list()->findItems(QString::fromLatin1(name), Qt::MatchExactly).front()).center();
    };
    const auto send = [&](QEvent::Type type, QPoint where, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, where, list()->viewport()->mapToGlobal(where), button, held, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &event);
    };
    const auto clickReleasedAt = [&](const char* pressed, const char* released) {
        send(QEvent::MouseButtonPress, at(pressed), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, at(released), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at(released), Qt::LeftButton, Qt::NoButton);
    };

    clickReleasedAt("b.txt", "c.txt");  // the empty entry: nothing typed
    click(QStringLiteral("c.txt"));
    EXPECT_EQ(typed(), QStringLiteral("drei\r"));
    // Pressed on the entry already selected, released on another.
    click(QStringLiteral("a.txt"));
    clickReleasedAt("a.txt", "c.txt");
    EXPECT_EQ(typed(), QStringLiteral("drei\reins\reins\r"));
    EXPECT_EQ(list()->selectedName(), QStringLiteral("a.txt"));
}

TEST_F(Picker, FileDeletedAfterListingTypesNothingAndShowsNoBox) {
    startWith({{QStringLiteral("Weg.txt"), "Text\r\n"}});
    hotkeyIn(kEditor);
    ASSERT_TRUE(QFile::remove(AppDir + QStringLiteral("Mustertexte/Weg.txt")));
    fake->calls.clear();

    click(QStringLiteral("Weg.txt"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Weg.txt")});
    EXPECT_EQ(activationCalls(), (std::vector{activation(kEditor)}));
    EXPECT_TRUE(fake->keyEvents.empty());
    EXPECT_TRUE(boxes->shown.empty());
}

// Nothing typed is never left unexplained: a box says why, the log too.
TEST_F(Picker, TypesOnlyIntoTheRememberedWindowWhenItIsReallyInFront) {
    struct Case {
        const char* name;
        bool closed;
        bool refused;
        const char* logged;  // why nothing was typed
        const char* box;     // the box's first sentence
    };
    for (const Case& c : {Case{"target closed", true, false, "was closed",
                               "Das Fenster, in das Quillon tippen sollte, ist inzwischen geschlossen worden."},
                          Case{"activation refused", false, true, "did not come to the front",
                               "Das Fenster, in das Quillon tippen sollte, ließ sich nicht nach vorn holen."}}) {
        SCOPED_TRACE(c.name);
        startWith({{QStringLiteral("Gruss.txt"), "Hallo\r\n"}});
        hotkeyIn(kEditor);
        fake->foreground = kOtherProgram;  // what the user works in now
        if (c.closed)
            fake->closedWindows.insert(kEditor);
        fake->activationRefused = c.refused;

        const HotkeyLog log;
        click(QStringLiteral("Gruss.txt"));
        EXPECT_TRUE(fake->keyEvents.empty());
        ASSERT_EQ(HotkeyLog::lines().size(), 1u);
        EXPECT_TRUE(HotkeyLog::lines()[0].contains(QLatin1String(c.logged))) << HotkeyLog::lines()[0].toStdString();
        const std::vector<QString> shown = boxes->texts(ScriptedDialogs::Kind::Information);
        ASSERT_EQ(boxes->shown.size(), 1u);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8(c.box))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("wurde nichts getippt."))) << shown[0].toStdString();
        EXPECT_TRUE(Form4->isVisible());
        EXPECT_EQ(list()->selectedName(), QStringLiteral("Gruss.txt"));
        EXPECT_EQ(TargetWindow, kEditor);

        // Once the window can be activated again, the next click types.
        fake->activationRefused = false;
        fake->closedWindows.clear();
        click(QStringLiteral("Gruss.txt"));
        EXPECT_EQ(typed(), QStringLiteral("Hallo\r"));
        EXPECT_EQ(HotkeyLog::lines().size(), 1u);
        EXPECT_EQ(boxes->shown.size(), 1u);
        destroyWindows();
        fake->keyEvents.clear();
        boxes->shown.clear();
    }
}

// A desktop that raises no window on request (Wayland) gives the focus back to the target once
// the picker, which took it, is hidden: the picker steps aside before it types and opens again
// at the next hotkey; when the focus does not come back, nothing is typed.
TEST_F(Picker, WhereTheDesktopGivesTheFocusBackThePickerStepsAsideBeforeTyping) {
    startWith({{QStringLiteral("Gruss.txt"), "Hallo\r\n"}});
    fake->focusReturnsByItself = true;
    fake->focusHolder = Form4;
    hotkeyIn(kEditor);
    ASSERT_TRUE(Form4->isVisible());
    fake->foreground = fake->handleOf(Form4);

    click(QStringLiteral("Gruss.txt"));
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_EQ(typed(), QStringLiteral("Hallo\r"));

    hotkeyIn(kOtherProgram);
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen in xterm"));
    fake->foreground = fake->handleOf(Form4);
    fake->activationRefused = true;  // the desktop keeps the focus with us
    fake->keyEvents.clear();
    const HotkeyLog log;
    click(QStringLiteral("Gruss.txt"));
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_TRUE(fake->keyEvents.empty());
    ASSERT_EQ(HotkeyLog::lines().size(), 1u);
    EXPECT_TRUE(HotkeyLog::lines()[0].contains(QLatin1String("did not give the focus back")))
            << HotkeyLog::lines()[0].toStdString();
    const std::vector<QString> shown = boxes->texts(ScriptedDialogs::Kind::Information);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Der Desktop hat die Tastatur nicht rechtzeitig an das Fenster "
                                                   "zurückgegeben, in das Quillon tippen sollte.")))
            << shown[0].toStdString();
}

#ifndef Q_OS_WIN  // names are bytes on Linux only
// A name in Windows-1252 bytes (from a Windows zip) beside one that reads the same in UTF-8: each
// is listed readably and a click types its own file.
TEST_F(Picker, SnippetNamedInWindows1252BytesIsListedReadablyAndTyped) {
    startWith({{QStringLiteral("Grüße.txt"), "aus UTF-8"}});
    std::ofstream(systemPath(AppDir + QStringLiteral("Mustertexte/")) / "Gr\xFC\xDF" "e.txt", std::ios::binary)
            << "aus Windows";
    std::ofstream(systemPath(AppDir + QStringLiteral("Mustertexte/")) / "Zeugnis \x84neu\x93.txt", std::ios::binary)
            << "Zeugnis";
    hotkeyIn(kEditor);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Grüße.txt"), QStringLiteral("Grüße.txt"),
                                     QStringLiteral("Zeugnis „neu“.txt")}));

    click(QStringLiteral("Zeugnis „neu“.txt"));
    EXPECT_EQ(typed(), QStringLiteral("Zeugnis\r"));
    fake->keyEvents.clear();
    for (int row = 0; row < 2; ++row) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list()->visualItemRect(list()->item(row)).center());
    }
    // Names that read alike keep the order of their bytes.
    EXPECT_EQ(typed(), QStringLiteral("aus UTF-8\raus Windows\r"));
    EXPECT_TRUE(boxes->shown.empty());
}
#endif

TEST_F(Picker, ListIsReadOnFirstShowAndThenFollowsTheFolder) {
    startWith({{QStringLiteral("alt.txt"), "a"}, {QStringLiteral("weg.txt"), "w"}});
    EXPECT_EQ(list()->count(), 0);  // nothing read before the picker is first shown

    hotkeyIn(kEditor);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("alt.txt"), QStringLiteral("weg.txt")}));
    click(QStringLiteral("alt.txt"));
    fake->keyEvents.clear();

    // Saved (by the editor, say) and deleted while the picker is open: the next hotkey shows
    // the folder as it is, and the selection stays on its file without typing it again.
    putFile(QStringLiteral("Mustertexte/neu.txt"), "n");
    QFile::remove(AppDir + QStringLiteral("Mustertexte/weg.txt"));
    const QStringList now{QStringLiteral("alt.txt"), QStringLiteral("neu.txt")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == now; }, 5000)) << listed().join(u' ').toStdString();
    hotkeyIn(kOtherProgram);
    EXPECT_EQ(listed(), now);
    EXPECT_EQ(list()->selectedName(), QStringLiteral("alt.txt"));
    EXPECT_TRUE(fake->keyEvents.empty());

    // Another folder is read at once, and followed in place of the first.
    QDir(AppDir).mkdir(QStringLiteral("Andere"));
    putFile(QStringLiteral("Andere/x.txt"), "x");
    list()->setMask(AppDir + QStringLiteral("Andere/*.txt"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("x.txt")});
    putFile(QStringLiteral("Mustertexte/nicht.txt"), "n");
    putFile(QStringLiteral("Andere/y.txt"), "y");
    const QStringList other{QStringLiteral("x.txt"), QStringLiteral("y.txt")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == other; }, 5000)) << listed().join(u' ').toStdString();
}

TEST_F(Picker, SnippetFolderMadeAfterTheFirstShowIsListed) {
    putStartFiles();
    startProgram();
    hotkeyIn(kEditor);
    EXPECT_EQ(list()->count(), 0);

    QDir(AppDir).mkdir(QStringLiteral("Mustertexte"));
    putFile(QStringLiteral("Mustertexte/erst.txt"), "e");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == QStringList{QStringLiteral("erst.txt")}; }, 5000));
    putFile(QStringLiteral("Mustertexte/dann.txt"), "d");
    const QStringList both{QStringLiteral("dann.txt"), QStringLiteral("erst.txt")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == both; }, 5000)) << listed().join(u' ').toStdString();
}

TEST_F(Picker, EveryOpenerShowsAMinimisedPickerNormal) {
    startWith({});
    Form1->show();
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"hotkey", [this] { hotkeyIn(kEditor); }},
        {"Texte anzeigen", [] { Form1->exteanzeigen2Click(); }},
        {"Text anzeigen", [] { Form1->Merkzettelanzeigen1Click(); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        Form4->showMinimized();
        ASSERT_TRUE(Form4->isMinimized());
        open();
        EXPECT_TRUE(Form4->isVisible());
        EXPECT_FALSE(Form4->isMinimized());
    }
}

TEST_F(Picker, MissingSnippetFolderGivesAnEmptyList) {
    putStartFiles();
    startProgram();
    hotkeyIn(kEditor);
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(Picker, MenuOpenersKeepCaptionAndTarget) {
    startWith({{QStringLiteral("Gruss.txt"), "Hallo\r\n"}});

    // Before any hotkey: the design caption, and a selection types nothing.
    Form1->exteanzeigen2Click();
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen"));
    click(QStringLiteral("Gruss.txt"));
    EXPECT_TRUE(activationCalls().empty());
    EXPECT_TRUE(fake->keyEvents.empty());

    // After one: closing only hides, and both openers bring back the same picker and target.
    hotkeyIn(kEditor);
    QTest::mouseClick(Form4->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_FALSE(Form4->isVisible());
    Form1->Merkzettelanzeigen1Click();
    EXPECT_TRUE(Form4->isVisible());
    Form4->close();
    EXPECT_FALSE(Form4->isVisible());
    Form1->exteanzeigen2Click();
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Texte erstellen in Brief.odt - Editor"));
    EXPECT_EQ(TargetWindow, kEditor);
    click(QStringLiteral("Gruss.txt"));
    EXPECT_EQ(typed(), QStringLiteral("Hallo\r"));
}

// Characters the desktop cannot type are never left out unasked: before the first key a box
// names them and the user chooses to type the text without them or not at all ("not at all" is
// the default). Either way the focus goes back to the target; no box when every character can
// be typed.
TEST_F(Picker, CharactersTheDesktopCannotTypeAreTypedOnlyWithoutThemAndOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* name;
        std::u32string untypable;
        std::optional<Dialogs::Answer> answer;  // nullopt: the box is closed (its default)
        bool focusReturnsByItself;
        const char16_t* typed;
    };
    const Case cases[] = {
            {"every character typable", U"ẞ", std::nullopt, false, u"Grüße €!\r"},
            {"box closed: nothing typed", U"ü€ẞ", std::nullopt, false, u""},
            {"not at all", U"ü€ẞ", Dialogs::Answer::No, false, u""},
            {"without them", U"ü€ẞ", Dialogs::Answer::Yes, false, u"Grße !\r"},
            {"without them, the desktop gives the focus back", U"ü€", Dialogs::Answer::Yes, true, u"Grße !\r"},
            {"not at all, the desktop gives the focus back", U"ü€", Dialogs::Answer::No, true, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({{QStringLiteral("Gruss.txt"), CodePage::ansi().fromUnicode(QStringLiteral("Grüße €!\r\n"))}});
        fake->untypable = c.untypable;
        fake->focusReturnsByItself = c.focusReturnsByItself;
        fake->focusHolder = Form4;
        hotkeyIn(kEditor);
        fake->foreground = fake->handleOf(Form4);
        fake->calls.clear();
        boxes->shown.clear();
        if (c.answer)
            boxes->answers.push_back(*c.answer);
        bool pickerOpenWhileAsked = false;
        std::vector<QString> callsWhileAsked;
        std::size_t keysWhileAsked = 0;
        boxes->whileShown = [&](const ScriptedDialogs::Shown&) {
            pickerOpenWhileAsked = Form4->isVisible();
            callsWhileAsked = fake->calls;
            keysWhileAsked = fake->keyEvents.size();
        };

        click(QStringLiteral("Gruss.txt"));
        const bool asked = c.untypable != U"ẞ";
        ASSERT_EQ(boxes->texts(ScriptedDialogs::Kind::Choice).size(), asked ? 1u : 0u);
        if (asked) {
            const ScriptedDialogs::Shown& box = boxes->shown.back();
            EXPECT_TRUE(box.text.contains(QStringLiteral("„ü“ (U+00FC), „€“ (U+20AC)"))) << box.text.toStdString();
            EXPECT_FALSE(box.text.contains(QStringLiteral("U+1E9E"))) << "only the text's own characters";
            EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("&Ohne diese Zeichen tippen"), QStringLiteral("&Nicht tippen")}));
            EXPECT_TRUE(pickerOpenWhileAsked);
            EXPECT_EQ(keysWhileAsked, 0u);
            EXPECT_EQ(callsWhileAsked, std::vector{QStringLiteral("untypableCharacters")});
        }
        EXPECT_EQ(activationCalls(), (std::vector{activation(kEditor)}));
        EXPECT_EQ(typed(), QString::fromUtf16(c.typed));
        EXPECT_EQ(Form4->isVisible(), !c.focusReturnsByItself);
        destroyWindows();
        fake->keyEvents.clear();
    }
}

// Control characters would press editing keys in the target (Backspace, Delete, Escape): on every
// desktop they are left out, and the box that names the characters no key makes names them by
// name, before the first key. Tab and the line ends are typed.
TEST_F(Picker, ControlCharactersAreNeverPressedAndTheBoxNamesThem) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::u32string untypable;  // what the desktop cannot type
        std::optional<Dialogs::Answer> answer;  // nullopt: no box expected
        const char* named;  // in the box, in this order
        const char* why;
        const char* typed;
    };
    const char* const controlsOnly = "Es sind Steuerzeichen: Getippt würden sie im Zielfenster Tasten wie die "
                                     "Rücktaste, Entf oder Esc drücken.";
    const Case cases[] = {
            {"Tab and line ends only", "a\tb\r\nc\nd", U"", std::nullopt, "", "", "a\tb\rc\rd\r"},
            {"Backspace", "ab\x08" "c\tx\r\n", U"", Dialogs::Answer::Yes, "Steuerzeichen Rückschritt (U+0008)",
             controlsOnly, "abc\tx\r"},
            {"Delete, Escape, NUL and an unnamed one",
             QByteArray("a\x7F" "b\x1B" "c\0d\x02" "e\x7F", 10), U"", Dialogs::Answer::Yes,
             "Steuerzeichen Entfernen (U+007F), Steuerzeichen Escape (U+001B), Steuerzeichen Nullzeichen (U+0000), "
             "Steuerzeichen (U+0002)",
             controlsOnly, "abcde\r"},
            {"refused", "a\x08" "b", U"", Dialogs::Answer::No, "Steuerzeichen Rückschritt (U+0008)", controlsOnly, ""},
            {"beside characters on no key", "Gr\xC3\xBC\xC3\x9F" "e\x0C", U"ü", Dialogs::Answer::Yes,
             "Steuerzeichen Seitenvorschub (U+000C), „ü“ (U+00FC)",
             "Die Steuerzeichen unter ihnen würden im Zielfenster Tasten wie die Rücktaste, Entf oder Esc drücken, "
             "die übrigen gibt es auf keiner Taste der Tastaturbelegung.",
             "Grße\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({{QStringLiteral("Text.txt"), c.bytes}});
        fake->untypable = c.untypable;
        hotkeyIn(kEditor);
        if (c.answer)
            boxes->answers.push_back(*c.answer);
        std::size_t keysWhileAsked = 0;
        boxes->whileShown = [&](const ScriptedDialogs::Shown&) { keysWhileAsked = fake->keyEvents.size(); };

        click(QStringLiteral("Text.txt"));
        const std::vector<QString> asked = boxes->texts(ScriptedDialogs::Kind::Choice);
        ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(asked[0], QStringLiteral("Diese Zeichen des Textes kann Quillon hier nicht tippen:\n\n%1\n\n%2\n\n"
                                               "Den Text ohne diese Zeichen tippen oder gar nicht?")
                                        .arg(QString::fromUtf8(c.named), QString::fromUtf8(c.why)));
            EXPECT_EQ(keysWhileAsked, 0u);
        }
        EXPECT_EQ(typed(), QString::fromUtf8(c.typed));
        for (const FakeDesktop::KeyEvent& e : fake->keyEvents)
            EXPECT_FALSE(e.character != 0 && e.character < 0x20) << "pressed U+" << std::hex << static_cast<unsigned>(e.character);
        destroyWindows();
        fake->keyEvents.clear();
        boxes->shown.clear();
    }
}

// A file beyond what a person types (a log, a data dump) is asked about before it is read: a
// "no" reads nothing and types nothing. The fixture's text is short, its file long with Ctrl+Z
// padding: the question goes by the file's size.
TEST_F(Picker, FileBeyondWhatAPersonTypesIsAskedAboutBeforeItIsRead) {
    constexpr qsizetype kBound = 4'000'000;
    const QByteArray text = "Hallo\r\n";
    struct Case {
        const char* name;
        qsizetype fileBytes;
        bool target;
        std::optional<Dialogs::Answer> answer;  // nullopt: no question
        const char* typed;
    };
    const Case cases[] = {
            {"at the bound: typed unasked", kBound, true, std::nullopt, "Hallo\r"},
            {"beyond it, refused", kBound + 1, true, Dialogs::Answer::No, ""},
            {"beyond it, box closed", kBound + 1, true, Dialogs::Answer::Cancel, ""},
            {"beyond it, typed anyway", kBound + 1, true, Dialogs::Answer::Yes, "Hallo\r"},
            {"beyond it, no window to type into: neither asked nor read", kBound + 1, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({{QStringLiteral("Gross.txt"), text + QByteArray(c.fileBytes - text.size(), '\x1A')}});
        hotkeyIn(c.target ? kEditor : 0);
        fake->calls.clear();
        if (c.answer)
            boxes->answers.push_back(*c.answer);
        QString memoWhileAsked = QStringLiteral("not asked");
        boxes->whileShown = [&](const ScriptedDialogs::Shown&) { memoWhileAsked = Form4->Memo1(); };

        click(QStringLiteral("Gross.txt"));
        const std::vector<QString> asked = boxes->texts(ScriptedDialogs::Kind::Choice);
        ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(asked[0], QStringLiteral("Die Datei „Gross.txt“ ist 4,0 MB groß: weit mehr als ein Text, den man "
                                               "von Hand tippt. Sie Zeichen für Zeichen zu tippen kann Minuten bis "
                                               "Stunden dauern, und so lange gehen alle Tasten in das Fenster.\n\nDen "
                                               "Text trotzdem tippen?"));
            EXPECT_EQ(boxes->shown.back().buttons,
                      (QStringList{QStringLiteral("&Trotzdem tippen"), QStringLiteral("&Nicht tippen")}));
            EXPECT_EQ(memoWhileAsked, QString()) << "read before the answer";
        }
        const bool read = *c.typed != '\0' || (c.target && !c.answer);
        EXPECT_EQ(Form4->Memo1(), read ? QString::fromLatin1(text) : QString());
        EXPECT_EQ(typed(), QString::fromUtf8(c.typed));
        // The focus goes back to the target whatever the answer.
        EXPECT_EQ(activationCalls().size(), c.target ? 1u : 0u);
        EXPECT_EQ(boxes->shown.size(), c.answer ? 1u : 0u);
        destroyWindows();
        fake->keyEvents.clear();
        boxes->shown.clear();
    }
}

// A long list of characters is cut in the box, so that its buttons stay on the screen.
TEST_F(Picker, TheBoxNamesAtMostTwelveCharactersAndCountsTheRest) {
    QString cyrillic;
    for (char16_t c = u'а'; c <= u'п'; ++c)
        cyrillic += QChar(c);
    startWith({{QStringLiteral("Russisch.txt"), CodePage::ansi().fromUnicode(cyrillic)}});
    for (const QChar c : cyrillic)
        fake->untypable += c.unicode();
    hotkeyIn(kEditor);

    click(QStringLiteral("Russisch.txt"));
    ASSERT_EQ(boxes->texts(ScriptedDialogs::Kind::Choice).size(), 1u);
    const QString text = boxes->shown.back().text;
    EXPECT_TRUE(text.contains(QStringLiteral("„л“ (U+043B) und 4 weitere"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("U+043C")));
    EXPECT_TRUE(fake->keyEvents.empty());
}


// Where typing takes a while (Wayland), the hotkey pressed again while a text is being typed
// stops it after the character on its way, and a box says how far it got; the press opens no
// picker. Pressed after the text, it opens the picker as ever.
TEST_F(Picker, TheHotkeyPressedAgainWhileTypingStopsTheTextAndSaysHowFar) {
    struct Case {
        std::size_t pressedAfter;  // characters typed when the user presses the hotkey again
        const char* typed;
        const char* box;  // what the box says; empty: no box
    };
    const Case cases[] = {
            {1, "G", "Der Text wurde nur bis vor dem Zeichen „u“ (U+0075) getippt (1 von 10 Zeichen)."},
            {4, "Gute", "Der Text wurde nur bis vor dem Zeichen „n“ (U+006E) getippt (4 von 10 Zeichen)."},
            {9, "Guten Tag", "(9 von 10 Zeichen)."},
            {10, "Guten Tag\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressedAfter);
        startWith({{QStringLiteral("Gruss.txt"), "Guten Tag\r\n"}});
        fake->focusReturnsByItself = true;
        fake->focusHolder = Form4;
        hotkeyIn(kEditor);
        fake->whileTyping = [&](std::size_t typed) {
            if (typed == c.pressedAfter)
                hotkeyIn(kEditor);
        };

        click(QStringLiteral("Gruss.txt"));
        EXPECT_EQ(typed(), QString::fromUtf8(c.typed));
        const std::vector<QString> shown = boxes->texts(ScriptedDialogs::Kind::Information);
        if (*c.box == '\0') {
            EXPECT_TRUE(shown.empty());
            // Too late to stop anything: the press is an ordinary one.
            hotkeyIn(kEditor);
            EXPECT_TRUE(Form4->isVisible());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Das Tippen wurde mit dem Hotkey angehalten."))) << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.box))) << shown[0].toStdString();
            EXPECT_FALSE(Form4->isVisible());
            EXPECT_EQ(TargetWindow, kEditor);
        }
        EXPECT_TRUE(boxes->texts(ScriptedDialogs::Kind::Error).empty());
        destroyWindows();
        fake->keyEvents.clear();
        boxes->shown.clear();
    }
}

}  // namespace
}  // namespace quillon
