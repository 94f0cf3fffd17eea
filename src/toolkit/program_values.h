#pragma once

#include <QString>

class QWidget;

namespace quillon {

// Program-wide values of the main unit.
extern QString AppDir;        // the executable's folder, ending in "/"
extern QString VersionText;   // what the windows show as the version
extern QString HelpFilePath;  // AppDir + "Quillon-Hilfe.chm", set by the main window

// Parking: 1 once a "Beenden" command was given; requests counted between two timer ticks.
extern qint32 QuitRequested;
extern qint32 TrayRequestCount;

// The main window (Form1), for the windows that act on it; nullptr while it does not exist.
extern QWidget* MainWindow;

// The main window's caption: "    Quillon  " + VersionText + "   " + the stored hotkey label.
QString mainWindowCaption();

// Sets AppDir and VersionText; needs the application object.
void initProgramValues();

}  // namespace quillon
