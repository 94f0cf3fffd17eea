/*
 * Follows the update command from the menu handlers through the launcher to the message box and
 * the parked window, and checks the author box. The UpdaterAndAuthor tests work on the running
 * program, whose launcher and boxes are test doubles that record what was asked of them. The
 * QtLauncher tests use the real launcher alone and pin down the result numbers that the program
 * turns into messages.
 */
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <optional>

#include "desktop/qt_launcher.h"
#include "program_fixture.h"
#include "shell/decoder.h"
#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "support/launcher_cases.h"
#include "toolkit/program_values.h"

namespace quillon {
namespace {

using Kind = ScriptedDialogs::Kind;

class UpdaterAndAuthor : public ProgramTest {
protected:
    void SetUp() override {
        putStartFiles();
        startProgram();
        Form1->show();
    }

    // The permissions are set after the content, so writing does not depend on the mode the case
    // asks for. AppDir ends with a separator, so names are simply appended.
    void putProgram(const QByteArray& content, QFile::Permissions permissions) {
        putFile(QStringLiteral("Update.Exe"), content);
        QFile::setPermissions(AppDir + QStringLiteral("Update.Exe"), permissions);
    }
};

constexpr QFile::Permissions kReadWrite = QFile::ReadOwner | QFile::WriteOwner;
// Differs from kReadWrite only in the execute bit, so the case of a file that is not executable
// depends on nothing else.
constexpr QFile::Permissions kExecutable = kReadWrite | QFile::ExeOwner;

TEST_F(UpdaterAndAuthor, StartsOnlyTheUpdaterBesideTheProgramInItsFolder) {
    Form1->AufUpdateberprfen1Click();
    EXPECT_EQ(fake->startedFiles, std::vector<QString>{AppDir + QStringLiteral("Update.Exe")});
    // arg() replaces both places: with AppDir "/x/" the record reads "startProgram
    // /x/Update.Exe|/x/", the file first and then the folder to run it in.
    EXPECT_EQ(fake->calls.back(), QStringLiteral("startProgram %1Update.Exe|%1").arg(AppDir));
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(trayIconCount(), 1);

    // The tray menu's entry does the same.
    Form1->show();
    Form1->AufUpdatesprfen1Click();
    // The record keeps growing over both commands, hence two entries and a look at the last one.
    EXPECT_EQ(fake->startedFiles.size(), 2u);
    EXPECT_EQ(fake->startedFiles.back(), AppDir + QStringLiteral("Update.Exe"));
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(UpdaterAndAuthor, EachStartResultShowsItsMessageAndTheMainWindowParksEveryTime) {
    // From here the outcome depends on the Update.Exe on disk, which each case prepares.
    fake->startProgramsForReal = true;
    struct Case {
        const char* name;
        // No value means that no file is put there at all, unlike a file with empty content.
        std::optional<QByteArray> program;
        QFile::Permissions permissions;
        QString message;  // empty: started, no box
    };
    const Case cases[] = {
        {"missing", std::nullopt, {}, QStringLiteral("Datei wurde nicht gefunden.")},
        {"not executable", QByteArray("#!/bin/sh\n"), kReadWrite,
         QStringLiteral("Fehler beim gemeinsamen Zugriff auf eine Datei im Netz oder Fehler beim Zugriff auf eine "
                        "gesperrte Datei im Netz.")},
        {"not a program", QByteArray("MZ\x90\0 kein Programm"), kExecutable,
         QStringLiteral("Ungültige ausführbare Datei. Entweder keine Windows-Anwendung oder Fehler in der EXE-Datei.")},
        {"working", QByteArray("#!/bin/sh\necho gestartet > gestartet.txt\n"), kExecutable, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the previous round's file, so that neither its content nor its permissions
        // carry over.
        QFile::remove(AppDir + QStringLiteral("Update.Exe"));
        if (c.program)
            putProgram(*c.program, c.permissions);
        // The check below compares the whole list of messages, so those of earlier rounds must go.
        // The window is shown again because the last round parked it, and the check for a hidden
        // window would otherwise prove nothing.
        boxes->shown.clear();
        Form1->show();

        Form1->AufUpdateberprfen1Click();

        // Parked, and the program goes on.
        EXPECT_FALSE(Form1->isVisible());
        EXPECT_EQ(trayIconCount(), 1);
        EXPECT_FALSE(ApplicationTerminated);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes->shown.empty());
        } else {
            EXPECT_EQ(boxes->texts(Kind::Message), std::vector<QString>{c.message});
        }
    }
    // The updater ran in the program's folder.
    const QString marker = AppDir + QStringLiteral("gestartet.txt");
    // The updater is a process of its own and may write its file after the handler has returned.
    // Its script uses a relative name, so finding the file here shows which folder it ran in.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(15);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(UpdaterAndAuthor, AResultTheTableDoesNotNameStillGetsAMessage) {
    // A number without a text of its own must still appear in the message, and the window parks as
    // after any other result.
    fake->startProgramResult = 31;
    Form1->AufUpdateberprfen1Click();
    const auto messages = boxes->texts(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("31"))) << messages[0].toStdString();
    EXPECT_FALSE(Form1->isVisible());
}

// Result 2 means that the folder exists but the file is not in it; 3 means that a folder is
// missing, be it the one in the program's path or the one to run in. The last start shows that 3
// wins even when the program itself exists.
TEST(QtLauncher, ProgramsAreLookedForInTheGivenFolderOnly) {
    QTemporaryDir folder;
    const QString dir = folder.path();
    QtLauncher launcher;
    // "sh" is on the search path, but not in the folder.
    EXPECT_EQ(launcher.startProgram(QStringLiteral("sh"), dir), 2);
    EXPECT_EQ(launcher.startProgram(QStringLiteral("sh"), dir + QStringLiteral("/weg")), 3);
    EXPECT_EQ(launcher.startProgram(dir + QStringLiteral("/weg/Update.Exe"), dir), 3);
    EXPECT_EQ(launcher.startProgram(QStringLiteral("/bin/sh"), dir + QStringLiteral("/weg")), 3);
    // Addresses other than web pages are opened by nothing.
    EXPECT_FALSE(launcher.openWebPage(QUrl(QStringLiteral("file:///bin/sh"))));
}

TEST(QtLauncher, AnswersTheStartCasesOfEveryDesktop) {
    // The shared cases call this to create something startable, as what counts as a program
    // differs between desktops. The script leaves its marker in the folder it is run in.
    const auto putScript = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho gestartet > gestartet.txt\n");
        file.setPermissions(kExecutable);
    };
    for (const LauncherCase& c : kLauncherCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so a marker left by one start cannot vouch for the next.
        QTemporaryDir folder;
        QtLauncher launcher;
        const int result = runLauncherCase(launcher, c, folder.path(), putScript);
        // An expected 0 is not a result but stands for "starts". The launcher reports that with a
        // number above 32, so only the range is checked. The marker is looked for at once, so
        // runLauncherCase must not return before the script has written it.
        if (c.expected == 0) {
            EXPECT_GT(result, 32);
            EXPECT_TRUE(QFile::exists(folder.filePath(kStartedMarker)));
        } else {
            EXPECT_EQ(result, c.expected);
        }
    }
}

TEST_F(UpdaterAndAuthor, AuthorBoxShowsTheSevenDecodedLines) {
    Form1->Autor1Click();
    const auto shown = boxes->texts(Kind::Information);
    // All seven lines arrive in a single box, joined by line breaks.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("  Autor:\n"
                                       "Quillon wird von einem kleinen Team entwickelt.\n"
                                       "Ideen, Fehlerberichte und Wünsche sind willkommen.\n"
                                       "Quillon läuft ohne Netzwerk und speichert nur lokal.\n"
                                       "Danke, dass Sie Quillon verwenden!\n"
                                       "Website: https://quillon.example\n"
                                       "E-Mail: kontakt@quillon.example\n"));
    // The shared variable is left with the last decoded text alone, without the label the box puts
    // before it. Unlike the update commands, this one does not park the window.
    EXPECT_EQ(DecodedText, QStringLiteral("kontakt@quillon.example"));
    EXPECT_TRUE(Form1->isVisible());
}

}  // namespace
}  // namespace quillon
