#pragma once

#include <QString>

namespace quillon {

// Program-wide values of the main unit.
extern QString AppDir;        // the executable's folder, ending in "/"
extern QString VersionText;   // what the windows show as the version
extern QString HelpFilePath;  // AppDir + "Quillon-Hilfe.chm", set by the main window

// Parking: 1 once a "Beenden" command was given; requests counted between two timer ticks.
extern qint32 QuitRequested;
extern qint32 TrayRequestCount;

// Sets AppDir and VersionText; needs the application object.
void initUnit1Values();

}  // namespace quillon
