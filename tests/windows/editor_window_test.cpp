#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "data/code_page.h"
#include "program_fixture.h"
#include "shell/unit1.h"
#include "toolkit/program_values.h"
#include "hotkey/unit4.h"
#include "windows/farben.h"
#include "windows/unit3.h"
#include "window_input.h"
#include "windows/unit2.h"

namespace quillon {
namespace {

using Answer = Dialogs::Answer;
using Kind = ScriptedDialogs::Kind;

class EditorWindow : public ProgramTest {
protected:
    void SetUp() override {
        putStartFiles();
        QDir(AppDir).mkdir(QStringLiteral("Mustertexte"));
        startProgram();
    }

    QString snippetPath(const QString& name) const { return AppDir + QStringLiteral("Mustertexte/") + name; }
    QByteArray snippetBytes(const QString& name) const { return fileBytes(QStringLiteral("Mustertexte/") + name); }
    void putSnippet(const QString& name, const QByteArray& bytes) { putFile(QStringLiteral("Mustertexte/") + name, bytes); }

    QPlainTextEdit* memo() const { return Form2->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")); }
    bool speichernEnabled() const { return Form2->findChild<QPushButton*>(QStringLiteral("Button2"))->isEnabled(); }

    // Types text into the memo and saves it under the name the user gives the save dialog.
    void saveAs(const QString& text, const QString& typedName) {
        typeText(memo(), text);
        boxes->fileAnswers.push_back(typedName);
        press(Form2, "Button2");
    }
    // Types at the end of what the memo holds, as a user adding to a loaded text.
    void typeAtEnd(const QString& text) {
        memo()->moveCursor(QTextCursor::End);
        typeText(memo(), text);
    }
    void openFile(const QString& path) {
        boxes->fileAnswers.push_back(path);
        press(Form2, "Button1");
    }
};

TEST_F(EditorWindow, SaveCompletesTheExtensionAndOffersTheLastNameNextTime) {
    struct Case {
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        {"brief", "brief.Txt"},
        {"brief.TXT", "brief.TXT"},
        {"brief.doc", "brief.doc.Txt"},
        {"notiz.txt", "notiz.txt"},
        {"a.tx", "a.tx.Txt"},
        {"txt", "txt.Txt"},
    };
    QString offered = snippetPath(QString());  // the snippet folder, no name the first time
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        saveAs(QStringLiteral("Grüße"), snippetPath(QString::fromUtf8(c.typed)));
        EXPECT_EQ(snippetBytes(QString::fromUtf8(c.written)), CodePage::ansi().fromUnicode(QStringLiteral("Grüße\r\n")));
        const ScriptedDialogs::Shown& dialog = boxes->shown.back();
        EXPECT_EQ(dialog.kind, Kind::Save);
        EXPECT_EQ(dialog.text, offered);
        EXPECT_EQ(dialog.filter, QStringLiteral("Textdateien (*.txt)"));
        EXPECT_EQ(Form2->memoText(), QString());
        offered = snippetPath(QString::fromUtf8(c.written));
    }
    EXPECT_EQ(QDir(AppDir + QStringLiteral("Mustertexte")).entryList(QDir::Files).size(), std::size(cases));
}

TEST_F(EditorWindow, OverwriteIsAskedForTheTypedAndForTheCompletedName) {
    struct Case {
        const char* name;
        std::vector<const char*> existing;
        std::vector<Answer> answers;
        const char* typed;
        std::vector<const char*> asked;
        bool written;
    };
    const Case cases[] = {
        {"yes", {"brief.txt"}, {Answer::Yes}, "brief.txt", {"brief.txt"}, true},
        {"no", {"brief.txt"}, {Answer::No}, "brief.txt", {"brief.txt"}, false},
        {"cancel", {"brief.txt"}, {Answer::Cancel}, "brief.txt", {"brief.txt"}, false},
        {"completed name exists, no", {"brief.Txt"}, {Answer::No}, "brief", {"brief.Txt"}, false},
        {"completed name exists, yes", {"brief.Txt"}, {Answer::Yes}, "brief", {"brief.Txt"}, true},
        {"both exist, yes to the first", {"brief", "brief.Txt"}, {Answer::Yes, Answer::Cancel}, "brief",
         {"brief", "brief.Txt"}, false},
        {"both exist, yes twice", {"brief", "brief.Txt"}, {Answer::Yes, Answer::Yes}, "brief",
         {"brief", "brief.Txt"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : c.existing)
            putSnippet(QString::fromUtf8(name), "alt\r\n");
        boxes->shown.clear();
        boxes->answers.assign(c.answers.begin(), c.answers.end());
        saveAs(QStringLiteral("neu"), snippetPath(QString::fromUtf8(c.typed)));

        std::vector<QString> asked;
        for (const char* name : c.asked)
            asked.push_back(QStringLiteral("OK zum Überschreiben ") + snippetPath(QString::fromUtf8(name)));
        EXPECT_EQ(boxes->texts(Kind::Confirm), asked);
        const QString target = QString::fromUtf8(c.existing.back());
        EXPECT_EQ(snippetBytes(target), c.written ? QByteArray("neu\r\n") : QByteArray("alt\r\n"));
        if (c.existing.size() > 1) {
            EXPECT_EQ(snippetBytes(QString::fromUtf8(c.existing.front())), QByteArray("alt\r\n"));
        }
        // Emptied once the text is in its file; kept when nothing was written.
        EXPECT_EQ(Form2->memoText(), c.written ? QString() : QStringLiteral("neu"));
        Form2->emptyMemo();
        for (const char* name : c.existing)
            QFile::remove(snippetPath(QString::fromUtf8(name)));
    }
}

TEST_F(EditorWindow, CancelledDialogsReadAndWriteNothingAndKeepTheText) {
    putSnippet(QStringLiteral("a.txt"), "eins\r\n");
    typeText(memo(), QStringLiteral("ungespeichert"));
    openFile(QString());  // cancelled
    const ScriptedDialogs::Shown& open = boxes->shown.back();
    EXPECT_EQ(open.kind, Kind::Open);
    EXPECT_EQ(open.text, AppDir + QStringLiteral("Mustertexte"));
    EXPECT_EQ(open.filter, QString());
    EXPECT_EQ(Form2->memoText(), QStringLiteral("ungespeichert"));

    // A cancelled open keeps the loaded text and the file it belongs to as well.
    openFile(snippetPath(QStringLiteral("a.txt")));
    openFile(QString());
    EXPECT_EQ(Form2->memoText(), QStringLiteral("eins\r\n"));
    typeAtEnd(QStringLiteral("zwei"));
    boxes->shown.clear();
    press(Form2, "Button2");
    EXPECT_EQ(snippetBytes(QStringLiteral("a.txt")), QByteArray("eins\r\nzwei\r\n"));
    EXPECT_TRUE(boxes->shown.empty());

    // A cancelled save keeps what the user typed, and the next Speichern asks again.
    saveAs(QStringLiteral("x"), QString());
    EXPECT_EQ(Form2->memoText(), QStringLiteral("x"));
    EXPECT_TRUE(speichernEnabled());
    boxes->fileAnswers.push_back(snippetPath(QStringLiteral("x.txt")));
    press(Form2, "Button2");
    EXPECT_EQ(snippetBytes(QStringLiteral("x.txt")), QByteArray("x\r\n"));
    EXPECT_EQ(Form2->memoText(), QString());
    EXPECT_EQ(QDir(AppDir + QStringLiteral("Mustertexte")).entryList(QDir::Files), (QStringList{"a.txt", "x.txt"}));
    EXPECT_TRUE(boxes->texts(Kind::Error).empty());
}

TEST_F(EditorWindow, OpenedSnippetIsWrittenBackUntilTheMemoIsEmptied) {
    putSnippet(QStringLiteral("gruss.TXT"), "Hallo\r\n");
    openFile(snippetPath(QStringLiteral("gruss.TXT")));
    typeAtEnd(QStringLiteral("Tschüss"));
    boxes->shown.clear();
    press(Form2, "Button2");
    EXPECT_TRUE(boxes->shown.empty()) << "no dialog, no question";
    EXPECT_EQ(snippetBytes(QStringLiteral("gruss.TXT")), CodePage::ansi().fromUnicode(QStringLiteral("Hallo\r\nTschüss\r\n")));
    EXPECT_EQ(Form2->memoText(), QString());

    // Emptied after the save: the next text is new and asks for its name.
    saveAs(QStringLiteral("neu"), snippetPath(QStringLiteral("neu.txt")));
    EXPECT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(snippetBytes(QStringLiteral("gruss.TXT")), CodePage::ansi().fromUnicode(QStringLiteral("Hallo\r\nTschüss\r\n")));
    EXPECT_EQ(snippetBytes(QStringLiteral("neu.txt")), QByteArray("neu\r\n"));

    // "Texte bearbeiten/ändern" starts a new text as well.
    openFile(snippetPath(QStringLiteral("gruss.TXT")));
    Form1->extebearbeiten2Click();
    boxes->shown.clear();
    saveAs(QStringLiteral("anders"), snippetPath(QStringLiteral("anders.txt")));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, Kind::Save);
    EXPECT_EQ(snippetBytes(QStringLiteral("anders.txt")), QByteArray("anders\r\n"));
    EXPECT_EQ(snippetBytes(QStringLiteral("gruss.TXT")), CodePage::ansi().fromUnicode(QStringLiteral("Hallo\r\nTschüss\r\n")));
}

TEST_F(EditorWindow, SaveDialogStartsWhereTheEditorsLastDialogWas) {
    QDir(AppDir).mkdir(QStringLiteral("Briefe"));
    putFile(QStringLiteral("Briefe/brief.doc"), "Brief\r\n");
    QDir(AppDir).mkdir(QStringLiteral("Ablage"));

    // First: the snippet folder, with no name to offer.
    saveAs(QStringLiteral("a"), AppDir + QStringLiteral("Ablage/a.txt"));
    EXPECT_EQ(boxes->shown.back().text, AppDir + QStringLiteral("Mustertexte/"));
    // Then where that save went, offering its name.
    saveAs(QStringLiteral("b"), AppDir + QStringLiteral("Ablage/b.txt"));
    EXPECT_EQ(boxes->shown.back().text, AppDir + QStringLiteral("Ablage/a.txt"));
    // A file opened elsewhere moves the next save dialog there; not a snippet, so it is asked.
    openFile(AppDir + QStringLiteral("Briefe/brief.doc"));
    boxes->fileAnswers.push_back(AppDir + QStringLiteral("Mustertexte/brief"));
    press(Form2, "Button2");
    EXPECT_EQ(boxes->shown.back().kind, Kind::Save);
    EXPECT_EQ(boxes->shown.back().text, AppDir + QStringLiteral("Briefe/b.txt"));
    EXPECT_EQ(snippetBytes(QStringLiteral("brief.Txt")), QByteArray("Brief\r\n"));
    EXPECT_EQ(fileBytes(QStringLiteral("Briefe/brief.doc")), QByteArray("Brief\r\n"));
}

TEST_F(EditorWindow, OpenReadsTheSnippetLinesWithCrLfAndKeepsEveryCharacter) {
    // A no-break space stays one (the widget's plain text would make it a blank).
    const QString noBreak(QChar(0xA0));
    putSnippet(QStringLiteral("b.txt"), "a\nb\r\n\r\nc" + CodePage::ansi().fromUnicode(noBreak) + "d\x1A" "rest");
    openFile(snippetPath(QStringLiteral("b.txt")));
    EXPECT_EQ(Form2->memoText(), QStringLiteral("a\r\nb\r\n\r\nc") + noBreak + QStringLiteral("d\r\n"));
    EXPECT_EQ(memo()->document()->blockCount(), 5);

    // Return and Shift+Return in the memo both end a line with CR LF.
    Form2->emptyMemo();
    typeText(memo(), QStringLiteral("x\ny"));
    typeKey(memo(), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    typeText(memo(), QStringLiteral("z"));
    EXPECT_EQ(Form2->memoText(), QStringLiteral("x\r\ny\r\nz"));
}

// Öffnen shows what the picker types: a snippet from Notepad (UTF-8, with or without the mark)
// and one from an old German Windows (Windows-1252) alike; Speichern writes the system's code
// page, without the mark.
TEST_F(EditorWindow, OpenShowsEveryEditorsSnippetAlikeAndSaveWritesTheSystemCodePage) {
    const QString text = QStringLiteral("Grüße an Frau Müller\r\n„Zitat“ – 5 €\r\n");
    putSnippet(QStringLiteral("utf8.txt"), text.toUtf8());
    putSnippet(QStringLiteral("marke.txt"), "\xEF\xBB\xBF" + text.toUtf8());
    putSnippet(QStringLiteral("alt.txt"), "Gr\xFC\xDF" "e an Frau M\xFCller\r\n\x84Zitat\x93 \x96 5 \x80\r\n");
    for (const char* name : {"utf8.txt", "marke.txt", "alt.txt"}) {
        SCOPED_TRACE(name);
        openFile(snippetPath(QString::fromLatin1(name)));
        EXPECT_EQ(Form2->memoText(), text);
    }
    openFile(snippetPath(QStringLiteral("marke.txt")));
    press(Form2, "Button2");
    EXPECT_EQ(snippetBytes(QStringLiteral("marke.txt")), CodePage::ansi().fromUnicode(text));
}

TEST_F(EditorWindow, OpeningAndSavingUnchangedKeepsTheFileByteForByte) {
    const QByteArray bytes = "Sehr geehrte Damen und Herren,\r\n\r\n" +
                             CodePage::ansi().fromUnicode(QStringLiteral("mit freundlichen Grüßen\r\n\r\n"));
    putSnippet(QStringLiteral("brief.txt"), bytes);
    for (int round = 0; round < 2; ++round) {
        openFile(snippetPath(QStringLiteral("brief.txt")));
        press(Form2, "Button2");
        EXPECT_EQ(snippetBytes(QStringLiteral("brief.txt")), bytes);
    }
}

TEST_F(EditorWindow, SpeichernFollowsTheMemoButNotItsEmptying) {
    EXPECT_TRUE(speichernEnabled());

    // "Texte bearbeiten/ändern": emptied and disabled until something is typed.
    Form2->emptyMemo();
    Form2->setSpeichernEnabled(false);
    typeText(memo(), QStringLiteral("h"));
    EXPECT_TRUE(speichernEnabled());
    typeKey(memo(), Qt::Key_Backspace);
    EXPECT_FALSE(speichernEnabled());

    // Loading a file with lines enables; an empty file and a cancelled dialog leave it alone.
    putSnippet(QStringLiteral("leer.txt"), "");
    putSnippet(QStringLiteral("eine.txt"), "\n");
    openFile(snippetPath(QStringLiteral("leer.txt")));
    EXPECT_FALSE(speichernEnabled());
    openFile(snippetPath(QStringLiteral("eine.txt")));
    EXPECT_TRUE(speichernEnabled());
    openFile(QString());
    EXPECT_TRUE(speichernEnabled());

    // After a save the memo is empty and Speichern stays enabled; saving the empty memo
    // writes a file with one empty line.
    press(Form2, "Button2");
    EXPECT_TRUE(speichernEnabled());
    saveAs(QStringLiteral("t"), snippetPath(QStringLiteral("t.txt")));
    EXPECT_TRUE(speichernEnabled());
    saveAs(QString(), snippetPath(QStringLiteral("leer2")));
    EXPECT_EQ(snippetBytes(QStringLiteral("leer2.Txt")), QByteArray("\r\n"));

    // Beenden only hides: the text is there at the next showing.
    Form2->show();
    typeText(memo(), QStringLiteral("bleibt"));
    press(Form2, "Button3");
    EXPECT_FALSE(Form2->isVisible());
    Form2->show();
    EXPECT_EQ(Form2->memoText(), QStringLiteral("bleibt"));
}

TEST_F(EditorWindow, FailedSaveShowsTheErrorAndKeepsTheMemo) {
    // A folder that cannot be created: its name belongs to a file (fails for root as well).
    putFile(QStringLiteral("blocker"), "x");
    std::vector<std::pair<QString, QString>> targets = {
        {AppDir + QStringLiteral("blocker/neu.txt"), QStringLiteral("Ordner nicht gefunden")}};
#ifndef Q_OS_WIN
    // A named pipe of the snippet's name is no file to replace.
    const QString pipe = snippetPath(QStringLiteral("rohr.txt"));
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0644), 0);
    targets.emplace_back(pipe, QStringLiteral("Das ist eine benannte Pipe, keine gewöhnliche Datei"));
#endif
    for (const auto& [target, reason] : targets) {
        SCOPED_TRACE(target.toStdString());
        boxes->shown.clear();
        Form2->emptyMemo();
        saveAs(QStringLiteral("wichtig"), target);

        EXPECT_EQ(boxes->texts(Kind::Error),
                  std::vector<QString>{QStringLiteral("E/A-Fehler beim Schreiben von „%1“: %2.").arg(target, reason)});
        EXPECT_EQ(Form2->memoText(), QStringLiteral("wichtig"));
        EXPECT_TRUE(speichernEnabled());
    }
#ifndef Q_OS_WIN
    EXPECT_FALSE(QFileInfo(pipe).isFile());
#endif
}

TEST_F(EditorWindow, EveryOpenerShowsAMinimisedEditorNormal) {
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"Texte bearbeiten/ändern", [] { Form1->extebearbeiten2Click(); }},
        {"Text erstellen/bearbeiten", [] { Form1->exterstellen1Click(); }},
        {"double click on the tray icon", [] { Form1->WMTASKBAREVENT(QSystemTrayIcon::DoubleClick); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        Form2->showMinimized();
        ASSERT_TRUE(Form2->isMinimized());
        open();
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_FALSE(Form2->isMinimized());
    }
}

TEST_F(EditorWindow, FixedSizeWindowsOfferNoMaximiseButton) {
    for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form2, Form3, Form4, Farbe}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        window->hide();
    }
}

}  // namespace
}  // namespace quillon
