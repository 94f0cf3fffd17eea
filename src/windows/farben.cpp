#include "windows/farben.h"

#include <QFile>

#include "data/code_page.h"
#include "data/io_error.h"
#include "shell/style_manager.h"
#include "shell/unit1_values.h"
#include "shell/window_setup.h"
#include "ui_farben.h"

namespace quillon {

QString ActiveStyleName;
TFarbe* Farbe = nullptr;

TFarbe::TFarbe() : ui(std::make_unique<Ui::TFarbe>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    centreOnScreen(this);
}

TFarbe::~TFarbe() = default;

void TFarbe::style_lesen() {
    const QString path = AppDir + QStringLiteral("Styledat.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ioError(IoAction::Read, path, openFailureReason(path, IoAction::Read));
    QByteArray line = file.readLine();
    if (file.error() != QFileDevice::NoError)
        throw ioError(IoAction::Read, path, QStringLiteral("Lesefehler"));
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    ActiveStyleName = CodePage::ansi().toUnicode(line);
    if (ActiveStyleName.isEmpty())
        ActiveStyleName = QStringLiteral("Windows");
    file.close();
    StyleManager::SetStyle(ActiveStyleName);
}

}  // namespace quillon
