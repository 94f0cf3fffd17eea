/*
 * Holds the program-wide values as plain globals and builds the caption from them.
 * initProgramValues must run before mainWindowCaption, which would otherwise show no version.
 */
#include "toolkit/program_values.h"

#include <QCoreApplication>

#include "data/code_page.h"
#include "data/options_record.h"

namespace quillon {

QString AppDir;
QString VersionText;
QString HelpFilePath;
qint32 QuitRequested = 0;
qint32 TrayRequestCount = 0;
QWidget* MainWindow = nullptr;

QString mainWindowCaption() {
    // The label is stored as ANSI bytes, so it is decoded with that code page.
    const QString label = CodePage::ansi().toUnicode(QByteArray::fromStdString(Options.hotKeyTextBytes()));
    return QStringLiteral("    Quillon  ") + VersionText + QStringLiteral("   ") + label;
}

void initProgramValues() {
    AppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    VersionText = QStringLiteral("1.12");
}

}  // namespace quillon
