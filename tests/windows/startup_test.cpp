#include <QFile>
#include <QLabel>
#include <QTimer>
#include <optional>
#include <vector>

#include "data/options_record.h"
#include "program_fixture.h"
#include "shell/program.h"
#include "shell/unit1.h"
#include "toolkit/program_values.h"
#include "toolkit/style_manager.h"

namespace quillon {
namespace {

using Kind = ScriptedDialogs::Kind;

class StartUp : public ProgramTest {};

TEST_F(StartUp, FirstStartCreatesZeroSettingsAndCaptionEndsInThreeBlanks) {
    putStartFiles();
    startProgram();

    // The whole content is compared, so a changed record size fails here as well as a non-zero
    // default.
    EXPECT_EQ(fileBytes(QStringLiteral("Quillon.kfg")), QByteArray(297, '\0'));
    // The stored label is empty here, so the caption ends after its fixed part; the next test
    // finds the same part with the label behind it.
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   "));
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(TrayRequestCount, 0);
    EXPECT_EQ(Form1->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().size(), QSize(128, 128));
    // The zero record still registers: id 0, Ctrl, key 0.
    ASSERT_FALSE(fake->registrations.empty());
    EXPECT_EQ(fake->registrations.front().window, Form1);
    EXPECT_EQ(fake->registrations.front().id, 0);
    EXPECT_EQ(fake->registrations.front().modifiers, Modifier::Control);
    EXPECT_EQ(fake->registrations.front().key, 0u);
}

TEST_F(StartUp, CaptionCarriesTheStoredLabelAndTheHotkeyIsRegisteredFromTheFile) {
    putStartFiles();
    TOptRecord stored{};
    stored.setHotKeyValue(0xC001);
    stored.setVKey(0x4B);
    stored.setHotKeyTextBytes("(Strg+K)");
    // The record's bytes in memory become the file, so this relies on the struct's layout matching
    // the file's.
    putFile(QStringLiteral("Quillon.kfg"), QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));
    startProgram();

    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   (Strg+K)"));
    EXPECT_EQ(Form1->FHotKey, 0xC001);
    ASSERT_FALSE(fake->registrations.empty());
    // The stored hotkey value serves as the registration id, the virtual key as the key.
    EXPECT_EQ(fake->registrations.front().id, 0xC001);
    EXPECT_EQ(fake->registrations.front().key, 0x4Bu);
    EXPECT_TRUE(fake->pressHotKey(Modifier::Control, 0x4B));
}

// Something at Quillon.kfg that is no plain file is neither read nor replaced: the program
// starts with the zero record and says so once, with the path. A link to a plain file is
// read as that file.
TEST_F(StartUp, SettingsFileThatIsNoPlainFileIsNamedOnceAndLeftAlone) {
    const QString kfg = AppDir + QStringLiteral("Quillon.kfg");
    putStartFiles();
    for (const NoPlainFile& c : noPlainSettingsFiles()) {
        SCOPED_TRACE(c.name);
        c.put();
        const int before = fileTypeAt(kfg);
        boxes->shown.clear();
        startProgram();

        EXPECT_EQ(boxes->texts(Kind::Message),
                  std::vector<QString>{QStringLiteral("E/A-Fehler beim Lesen von „%1“: %2. Quillon arbeitet mit den "
                                                      "Grundeinstellungen; gespeichert werden können Einstellungen dort nicht.")
                                           .arg(kfg, c.reason)});
        EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   "));
        EXPECT_EQ(fileTypeAt(kfg), before);
        destroyWindows();
        removeAll(kfg);
    }

    TOptRecord stored{};
    stored.setHotKeyTextBytes("(Strg+K)");
    putFile(QStringLiteral("echt.kfg"), QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));
    ASSERT_TRUE(QFile::link(AppDir + QStringLiteral("echt.kfg"), kfg));
    boxes->shown.clear();
    startProgram();
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   (Strg+K)"));
}

// A hotkey that another program holds does nothing in Quillon though the caption names it: the
// start says which combination and how to choose another; the rest of the start goes on.
TEST_F(StartUp, HotkeyHeldByAnotherProgramIsNamedWithTheWayToAnother) {
    struct Case {
        quint16 key;
        const char* named;
    };
    for (const Case& c : {Case{0x4B, "Strg+K"}, Case{0x74, "Strg+F5"}}) {
        SCOPED_TRACE(c.named);
        putStartFiles();
        TOptRecord stored{};
        stored.setHotKeyValue(0x4000 | c.key);
        stored.setVKey(c.key);
        stored.setHotKeyTextBytes("(Strg+K)");
        putFile(QStringLiteral("Quillon.kfg"), QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));
        fake->heldByOtherPrograms = {{Modifier::Control, c.key}};
        boxes->shown.clear();
        startProgram();

        EXPECT_EQ(boxes->texts(Kind::Message),
                  std::vector<QString>{QStringLiteral("Der Hotkey %1 ist schon von einem anderen Programm belegt: In Quillon "
                                                      "bewirkt er nichts.\n\nEinen anderen Hotkey wählen Sie unter "
                                                      "„Sonstiges“ → „Einstellungen“: die Taste eingeben, „Hotkey "
                                                      "registrieren“, „Speichern“, dann Quillon neu starten.")
                                           .arg(QString::fromLatin1(c.named))});
        EXPECT_EQ(Form1->windowTitle(), QStringLiteral("    Quillon  1.12   (Strg+K)"));
        EXPECT_FALSE(Form1->statusText()->text().isEmpty());
        destroyWindows();
    }

    // A free hotkey, and the zero record of a first start that names no key, say nothing.
    fake->heldByOtherPrograms = {{Modifier::Control, 0x51}, {Modifier::Control, 0}};
    putFile(QStringLiteral("Quillon.kfg"), QByteArray(297, '\0'));
    boxes->shown.clear();
    startProgram();
    EXPECT_TRUE(boxes->shown.empty());
}

// Quillon started again from its folder hands over to this one: the main window comes to the
// front through the desktop, from the tray as well, and the timer parks it again on request.
TEST_F(StartUp, ALaterStartBringsTheMainWindowToTheFrontFromTheTrayToo) {
    putStartFiles();
    startProgram();
    Form1->show();
    for (const bool parked : {false, true}) {
        SCOPED_TRACE(parked);
        if (parked) {
            Form1->InderTaskleisteablegen1Click();
            Form1->Timer1Timer();
            ASSERT_FALSE(Form1->isVisible());
        }
        fake->foreground = 77;
        fake->calls.clear();
        Form1->StartedAgain();
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_EQ(fake->foreground, fake->handleOf(Form1));
        EXPECT_TRUE(Form1->timer()->isActive());
    }
    Form1->InderTaskleisteablegen1Click();
    Form1->Timer1Timer();
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(StartUp, MissingHelpFileIsReportedWithCarriageReturnAndPath) {
    putFile(QStringLiteral("Styledat.txt"), "Silver");
    startProgram();

    const auto messages = boxes->texts(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Hilfe-Datei nicht gefunden\r") + AppDir + QStringLiteral("Quillon-Hilfe.chm"));
    EXPECT_EQ(HelpFilePath, AppDir + QStringLiteral("Quillon-Hilfe.chm"));
    EXPECT_NE(Form1->windowTitle(), QString());
}

TEST_F(StartUp, StatusLineHoldsBothDecodedHalves) {
    putStartFiles();
    startProgram();
    EXPECT_EQ(Form1->statusText()->text(),
              QStringLiteral("Quillon - Textbausteine per Tastenkürzel in jedes Programm tippen."));
}

TEST_F(StartUp, OnlyTrayAtStartOneRequestsParking) {
    // Only the value 1 requests parking; 2 and -1 show that being non-zero is not enough. The
    // first pair gives the list its type, which the bare braces after it need.
    for (const auto& [stored, expectedRequests] : {std::pair{1, 1}, {2, 0}, {0, 0}, {-1, 0}}) {
        SCOPED_TRACE(stored);
        putStartFiles();
        TOptRecord record{};
        record.setTrayAtStart(stored);
        putFile(QStringLiteral("Quillon.kfg"), QByteArray(reinterpret_cast<const char*>(&record), sizeof record));
        // The counter outlives the windows: without the reset the round for 2 would still see the
        // request made for 1.
        TrayRequestCount = 0;
        startProgram();
        EXPECT_EQ(TrayRequestCount, expectedRequests);
        destroyWindows();
    }
}

TEST_F(StartUp, StyleFileProblemsShowTheErrorAndKeepTheStartStyle) {
    struct Case {
        const char* name;
        std::optional<QByteArray> styleFile;
        QString expectedError;
    };
    // The blank in "Silver " is not trimmed, which is what makes the name unknown.
    const Case cases[] = {
        {"missing", std::nullopt, QStringLiteral("Datei nicht gefunden")},
        {"unknown name", QByteArray("Silver "), QStringLiteral("Stil 'Silver ' nicht gefunden")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(AppDir + QStringLiteral("Styledat.txt"));
        putFile(QStringLiteral("Quillon-Hilfe.chm"), "ITSF");
        if (c.styleFile)
            putFile(QStringLiteral("Styledat.txt"), *c.styleFile);
        boxes->shown.clear();
        StyleManager::SetStyle(QStringLiteral("Emerald Light Slate"));
        startProgram();

        // Once from the main window, once from the style chooser.
        const auto errors = boxes->texts(Kind::Error);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_TRUE(errors[0].contains(c.expectedError)) << errors[0].toStdString();
        EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Emerald Light Slate"));
        // The error ends only the last step: the caption and status line are there.
        EXPECT_TRUE(Form1->windowTitle().startsWith(QStringLiteral("    Quillon  1.12")));
        EXPECT_FALSE(Form1->statusText()->text().isEmpty());
        destroyWindows();
    }
}

TEST_F(StartUp, StyleFileNameIsAppliedWithoutRegardToCase) {
    putFile(QStringLiteral("Quillon-Hilfe.chm"), "ITSF");
    // The line end is cut off and the second line ignored; the active style then has the manager's
    // spelling, not the file's.
    putFile(QStringLiteral("Styledat.txt"), "silver\r\nOnyx Blue\r\n");
    startProgram();
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Silver"));
    EXPECT_TRUE(boxes->texts(Kind::Error).empty());
}

}  // namespace
}  // namespace quillon
