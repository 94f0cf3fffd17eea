#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "support/fake_desktop.h"
#include "support/scripted_dialogs.h"

namespace quillon {

// A fresh program for each test: its own AppDir (a temporary folder holding what the test puts
// there), the fake desktop, scripted dialogs and all program-wide values back at their start.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest();
    ~ProgramTest() override;

    // Writes a file into AppDir.
    void putFile(const QString& name, const QByteArray& bytes);
    QByteArray fileBytes(const QString& name) const;
    // A help file and a valid style file, so start-up shows no box for them.
    void putStartFiles();
    // The help file the build made, in place of the stand-in of putStartFiles.
    void putBuiltHelpFile();
    // Runs the program entry's creation of the six windows.
    void startProgram();

    // Ways for Quillon.kfg in AppDir to be no plain file (a folder, a named pipe, a link to a device
    // node of the test's own), each with the reason the program gives; put() makes it.
    struct NoPlainFile {
        const char* name;
        std::function<void()> put;
        QString reason;
    };
    std::vector<NoPlainFile> noPlainSettingsFiles() const;
    // What is at path now (a link not followed), to show that nothing took its place.
    static int fileTypeAt(const QString& path);
    static void removeAll(const QString& path);

    QTemporaryDir folder;
    FakeDesktop* fake = nullptr;
    ScriptedDialogs* boxes = nullptr;
};

// The main window's tray icon; nullptr while it has none.
QSystemTrayIcon* trayIcon();
int trayIconCount();

}  // namespace quillon
