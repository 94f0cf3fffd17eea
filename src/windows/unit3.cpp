#include "windows/unit3.h"

#include <QLabel>
#include <QShowEvent>

#include "data/options_record.h"
#include "desktop/desktop.h"
#include "hotkey/hotkey_values.h"
#include "toolkit/help_context.h"
#include "toolkit/program_values.h"
#include "toolkit/window_setup.h"
#include "ui_unit3.h"
#include "windows/unit3_options.h"

namespace quillon {

TForm3* Form3 = nullptr;

namespace {

constexpr int kFontPixelHeight = 11;
constexpr int kHelpSettings = 200;
// Between the notes and the line on the hotkey's way, and between that line and the buttons.
constexpr int kWayGap = 6;

}  // namespace

TForm3::TForm3() : ui(std::make_unique<Ui::TForm3>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setPixelFont(this, QStringLiteral("Tahoma"), kFontPixelHeight);
    for (QWidget* text : {static_cast<QWidget*>(ui->CheckBox1), static_cast<QWidget*>(ui->Label2)})
        growToText(text);
    ui->HotKey1->setValue(0x4054);
    showHotkeyWay(desktop().hotkeys().wayInForce());
    setFixedSize(size());
    centreOnScreen(this);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm3::Button4Click);
}

TForm3::~TForm3() = default;

void TForm3::loadControlsFromOptions() {
    ui->HotKey1->setValue(Options.hotKeyValue());
    if (Options.trayAtStart() == 0)
        ui->CheckBox1->setChecked(false);
    else if (Options.trayAtStart() == 1)
        ui->CheckBox1->setChecked(true);
}

// A line under the notes, where the window grows by its height: the buttons' strip moves down.
// Made anew at each showing, since the desktop may have answered about the hotkey meanwhile.
void TForm3::showHotkeyWay(const QString& way) {
    if (way.isEmpty() || (hotkeyWay_ != nullptr && hotkeyWay_->text() == way))
        return;
    const int before = hotkeyWay_ != nullptr ? hotkeyWay_->height() + kWayGap : 0;
    if (hotkeyWay_ == nullptr) {
        hotkeyWay_ = new QLabel(this);
        hotkeyWay_->setObjectName(QStringLiteral("HotkeyWay"));
        hotkeyWay_->setFont(ui->Label2->font());
        hotkeyWay_->setWordWrap(true);
        hotkeyWay_->setGeometry(ui->Label2->x(), ui->Label2->geometry().bottom() + kWayGap, ui->Label2->width(), 0);
        hotkeyWay_->show();
    }
    hotkeyWay_->setText(way);
    hotkeyWay_->setMinimumHeight(0);  // a label's height for its width is never below its minimum
    hotkeyWay_->setFixedHeight(hotkeyWay_->heightForWidth(hotkeyWay_->width()));
    const int grown = hotkeyWay_->height() + kWayGap - before;
    ui->Panel1->move(ui->Panel1->x(), ui->Panel1->y() + grown);
    setFixedSize(width(), height() + grown);
    centreOnScreen(this);
}

void TForm3::FormCreate() {
    placeBottomButtons();
}

void TForm3::placeBottomButtons() {
    const int half = frameGeometry().width() / 2;
    ui->Button1->move(half - ui->Button1->width() * 3 / 2 - 15, ui->Button1->y());
    ui->Button2->move(half - ui->Button2->width() / 2 - 10, ui->Button2->y());
    ui->Button4->move(half + ui->Button4->width() / 2 - 5, ui->Button4->y());
}

bool TForm3::event(QEvent* event) {
    // The outer width includes the frame the desktop draws around the window, which is known
    // only once the desktop has framed the shown window: until then it is the inner width.
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)
        placeBottomButtons();
    return QDialog::event(event);
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm3::FormShow() {
    showHotkeyWay(desktop().hotkeys().wayInForce());
    ui->HotKey1->setFocus();
}

void TForm3::Button1Click() {
    Options.setTrayAtStart(ui->CheckBox1->isChecked() ? 1 : 0);
    Options.setHotKeyValue(ui->HotKey1->value());
    Options.setVKey(CurrentVKey);
    opt_speichern();
}

void TForm3::Button2Click() {
    close();
    MainWindow->setWindowTitle(mainWindowCaption());
}

void TForm3::Button4Click() {
    showHelpContext(this, kHelpSettings);
}

void TForm3::Button3Click() {
    ui->Label1->setText(registerSettingsHotKey(this, ui->HotKey1->value()));
    growToText(ui->Label1);
}

}  // namespace quillon
