/*
 * Holds the main unit's shared values; initUnit1Values must run before AppDir is used to build
 * paths.
 */
#include "shell/unit1_values.h"

#include <QCoreApplication>

namespace quillon {

QString AppDir;
QString VersionText;
QString HelpFilePath;
qint32 QuitRequested = 0;
qint32 TrayRequestCount = 0;

void initUnit1Values() {
    AppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    VersionText = QStringLiteral("1.12");
}

}  // namespace quillon
