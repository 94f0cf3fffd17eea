#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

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

    QTemporaryDir folder;
    FakeDesktop* fake = nullptr;
    ScriptedDialogs* boxes = nullptr;
};

// The main window's tray icon; nullptr while it has none.
QSystemTrayIcon* trayIcon();
int trayIconCount();

}  // namespace quillon
