#include "windows/programme.h"

#include <QVBoxLayout>

#include "toolkit/help_context.h"
#include "toolkit/web_link.h"
#include "toolkit/window_setup.h"
#include "ui_programme.h"

namespace quillon {

const QString HomePageAddress = QStringLiteral(QUILLON_HOME_PAGE);
TProgramm* Programm = nullptr;

namespace {
constexpr int kHelpOtherPrograms = 1450;
}  // namespace

TProgramm::TProgramm() : ui(std::make_unique<Ui::TProgramm>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window);
    // The panel fills the window above the bottom bar, whatever size the user gives the window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ui->Panel1, 1);
    layout->addWidget(ui->Panel4);
    ui->Panel4->setFixedHeight(45);
    resize(534, 341);
    const QString sansSerif = QStringLiteral("Microsoft Sans Serif");
    setPixelFont(this, QStringLiteral("MS Sans Serif"), 11);
    for (QWidget* label : {ui->Label1, ui->Label14, ui->Label15})
        setPixelFont(label, sansSerif, 12);
    for (QWidget* button : {ui->Button1, ui->Button2, ui->Button15})
        setPixelFont(button, sansSerif, 11);
    // The dividing bars take the desktop background's colour.
    for (QWidget* bar : {ui->Panel2, ui->Panel3})
        bar->setBackgroundRole(QPalette::Dark);
    centreOnScreen(this);

    connect(ui->Button1, &QPushButton::clicked, this, &TProgramm::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TProgramm::Button2Click);
    connect(ui->Button15, &QPushButton::clicked, this, &TProgramm::Button15Click);
}

TProgramm::~TProgramm() = default;

void TProgramm::Button1Click() {
    openWebPage(HomePageAddress);
}

void TProgramm::Button2Click() {
    close();
}

void TProgramm::Button15Click() {
    showHelpContext(kHelpOtherPrograms);
}

}  // namespace quillon
