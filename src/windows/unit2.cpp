#include "windows/unit2.h"

#include <QFileInfo>
#include <QSignalBlocker>

#include "data/snippet_file.h"
#include "toolkit/dialogs.h"
#include "toolkit/memo_text.h"
#include "toolkit/program_values.h"
#include "toolkit/window_setup.h"
#include "ui_unit2.h"

namespace quillon {

TForm2* Form2 = nullptr;

namespace {

constexpr int kWindowFontPixels = 11;
constexpr int kMemoFontPixels = 12;

// The last four characters of the name (without folder) are ".txt", in any letter case.
bool hasTxtExtension(const QString& fileName) {
    return QFileInfo(fileName).fileName().right(4).compare(QStringLiteral(".txt"), Qt::CaseInsensitive) == 0;
}

bool isExistingFile(const QString& path) {
    return QFileInfo(path).isFile();
}

// The overwrite question; true only for Yes.
bool confirmOverwrite(const QString& path) {
    return dialogs().confirm(QStringLiteral("OK zum Überschreiben %1").arg(path)) == Dialogs::Answer::Yes;
}

}  // namespace

TForm2::TForm2() : ui(std::make_unique<Ui::TForm2>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setPixelFont(this, QStringLiteral("MS Sans Serif"), kWindowFontPixels);
    setPixelFont(ui->Memo1, QStringLiteral("Tahoma"), kMemoFontPixels);
    // Colour roles, not colours: a change of look redraws the memo and the bar in the new one.
    ui->Memo1->viewport()->setBackgroundRole(QPalette::Button);
    ui->Panel1->setBackgroundRole(QPalette::Light);
    for (QPushButton* button : {ui->Button1, ui->Button2, ui->Button3})
        setPixelFont(button, QStringLiteral("Microsoft Sans Serif"), kWindowFontPixels);
    setFixedSize(size());
    centreOnScreen(this);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, &TForm2::Memo1Change);
}

TForm2::~TForm2() = default;

// Shift+Return in the editor makes a line separator: a line end like Return.
QString TForm2::memoText() const {
    return quillon::memoText(*ui->Memo1, LineSeparator::AsLineEnd);
}

void TForm2::setMemoText(const QString& text) {
    quillon::setMemoText(*ui->Memo1, text);
}

void TForm2::emptyMemo() {
    const QSignalBlocker noChange(ui->Memo1);
    ui->Memo1->clear();
}

void TForm2::startNewText() {
    emptyMemo();
    FFileName.clear();
}

void TForm2::setSpeichernEnabled(bool enabled) {
    ui->Button2->setEnabled(enabled);
}

void TForm2::Memo1Change() {
    ui->Button2->setEnabled(!memoText().isEmpty());
}

void TForm2::Button1Click() {
    const std::optional<QString> chosen = dialogs().openFile(this, AppDir + QStringLiteral("Mustertexte"), QString());
    // A cancelled dialog leaves the text the user has not saved yet.
    if (!chosen)
        return;
    emptyMemo();
    lastDialogFolder_ = QFileInfo(*chosen).absolutePath();
    // "Speichern" writes a loaded snippet back; any other file is saved under a name asked for.
    FFileName = hasTxtExtension(*chosen) ? *chosen : QString();
    // The memo reports a change only when the file gave at least one line.
    const QString text = muster_lesen(*chosen);
    if (!text.isEmpty())
        setMemoText(text);
}

void TForm2::Button2Click() {
    bool written = false;
    if (!FFileName.isEmpty()) {
        if (hasTxtExtension(FFileName)) {
            muster_speichern(FFileName, memoText());
            written = true;
        }
    } else {
        written = FileSaveAs();
    }
    // Only a text that is in its file may go: a cancelled dialog or a "Nein" keeps what the
    // user typed.
    if (written) {
        emptyMemo();
        FFileName.clear();
    }
}

bool TForm2::FileSaveAs() {
    // Without a folder of its own the dialog would open in the program's working folder, far
    // from the snippets the picker lists.
    const QString folder = lastDialogFolder_.isEmpty() ? AppDir + QStringLiteral("Mustertexte") : lastDialogFolder_;
    const std::optional<QString> chosen = dialogs().saveFile(
        this, folder + QLatin1Char('/') + QFileInfo(saveDialogFileName_).fileName(), QStringLiteral("Textdateien (*.txt)"));
    if (!chosen)
        return false;
    saveDialogFileName_ = *chosen;
    lastDialogFolder_ = QFileInfo(*chosen).absolutePath();
    if (isExistingFile(*chosen) && !confirmOverwrite(*chosen))
        return false;
    QString completed = *chosen;
    if (!hasTxtExtension(completed))
        completed += QStringLiteral(".Txt");
    saveDialogFileName_ = completed;
    // Asked for the name as typed above; the completed name may belong to another file.
    if (completed != *chosen && isExistingFile(completed) && !confirmOverwrite(completed))
        return false;
    muster_speichern(completed, memoText());
    return true;
}

void TForm2::Button3Click() {
    close();
}

}  // namespace quillon
