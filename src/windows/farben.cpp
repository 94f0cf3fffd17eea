#include "windows/farben.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

#include "data/code_page.h"
#include "data/file_replace.h"
#include "data/io_error.h"
#include "toolkit/program_values.h"
#include "toolkit/style_manager.h"
#include "toolkit/window_setup.h"
#include "ui_farben.h"

namespace quillon {

QString ActiveStyleName;
TFarbe* Farbe = nullptr;

namespace {

// The most of the style file that is read. The longest style name has 19 characters; 256 bytes
// hold any name a user could mean, even in a code page of up to four bytes a character, and keep
// a damaged or foreign file from being loaded whole: every name longer than this is unknown anyway.
constexpr qint64 kMaxStyleLineBytes = 256;

QString styleFilePath() {
    return AppDir + QStringLiteral("Styledat.txt");
}

}  // namespace

TFarbe::TFarbe() : ui(std::make_unique<Ui::TFarbe>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    const QString sansSerif = QStringLiteral("Microsoft Sans Serif");
    setPixelFont(this, QStringLiteral("System"), 14);
    setPixelFont(ui->Panel1, sansSerif, 11);
    setPixelFont(ui->ListBox1, sansSerif, 11);
    setPixelFont(ui->Style_Button, sansSerif, 12);
    setPixelFont(ui->Button22, sansSerif, 11);
    centreOnScreen(this);

    // A selection by mouse or keyboard, not the cursor the list gets with the focus.
    connect(ui->ListBox1, &QListWidget::itemSelectionChanged, this, &TFarbe::ListBox1Click);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TFarbe::ListBox1DblClick);
    connect(ui->Style_Button, &QPushButton::clicked, this, &TFarbe::Style_ButtonClick);
    connect(ui->Button22, &QPushButton::clicked, this, &TFarbe::Button22Click);
}

TFarbe::~TFarbe() = default;

QLabel* TFarbe::panel1() const {
    return ui->Panel1;
}

QListWidget* TFarbe::listBox1() const {
    return ui->ListBox1;
}

void TFarbe::FormCreate() {
    // A style file that cannot be read or names no look still goes to the error box, but only
    // after the looks are listed: otherwise no look could ever be chosen to mend the file.
    std::exception_ptr styleFileError;
    try {
        style_lesen();
    } catch (...) {
        styleFileError = std::current_exception();
    }
    for (const QString& name : StyleManager::StyleNames()) {
        if (ui->ListBox1->findItems(name, Qt::MatchFixedString).isEmpty())
            ui->ListBox1->addItem(name);
    }
    if (styleFileError)
        std::rethrow_exception(styleFileError);
    ui->Panel1->setText(QStringLiteral("Aktiver Style > ") + ActiveStyleName);
}

void TFarbe::ListBox1Click() {
    const QList<QListWidgetItem*> selected = ui->ListBox1->selectedItems();
    if (!selected.isEmpty())
        ActiveStyleName = selected.front()->text();
}

void TFarbe::ListBox1DblClick() {
    StyleManager::SetStyle(ActiveStyleName);
    style_speichern();
}

void TFarbe::Style_ButtonClick() {
    ListBox1DblClick();
    close();
}

void TFarbe::Button22Click() {
    close();
}

void TFarbe::style_lesen() {
    const QString path = styleFilePath();
    QFile file(path);
    // Only a plain file: opening a named pipe would wait for a writer at every start.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw ioError(IoAction::Read, path, openFailureReason(path, IoAction::Read));
    QByteArray line = file.read(kMaxStyleLineBytes);
    if (file.error() != QFileDevice::NoError)
        throw ioError(IoAction::Read, path, QStringLiteral("Lesefehler"));
    const qsizetype lineEnd = line.indexOf('\n');
    if (lineEnd >= 0)
        line.truncate(lineEnd > 0 && line.at(lineEnd - 1) == '\r' ? lineEnd - 1 : lineEnd);
    ActiveStyleName = CodePage::ansi().toUnicode(line);
    if (ActiveStyleName.isEmpty())
        ActiveStyleName = QStringLiteral("Windows");
    file.close();
    StyleManager::SetStyle(ActiveStyleName);
}

void TFarbe::style_speichern() {
    const QString path = styleFilePath();
    const QString failure = replaceFile(path, CodePage::ansi().fromUnicode(ActiveStyleName));
    if (!failure.isEmpty())
        throw ioError(IoAction::Write, path, failure);
}

}  // namespace quillon
