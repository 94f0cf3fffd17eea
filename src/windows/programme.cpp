#include "windows/programme.h"

#include <QHBoxLayout>
#include <QPushButton>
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
constexpr int kWidth = 534;
constexpr int kTextMargin = 12;
constexpr int kBarHeight = 4;
constexpr int kButtonBarHeight = 45;
constexpr int kButtonGap = 12;
constexpr QSize kButtonSize{100, 30};
}  // namespace

TProgramm::TProgramm() : ui(std::make_unique<Ui::TProgramm>()) {
    ui->setupUi(this);
    // A dialog only so that X11 names the main window as its owner (see window_owner.h); with
    // the title bar of an ordinary sizeable window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    const QString sansSerif = QStringLiteral("Microsoft Sans Serif");
    setPixelFont(this, QStringLiteral("MS Sans Serif"), 11);
    for (QWidget* label : {ui->Label1, ui->Label14, ui->Label15})
        setPixelFont(label, sansSerif, 12);
    for (QWidget* button : {ui->Button1, ui->Button2, ui->Button15})
        setPixelFont(button, sansSerif, 11);
    // The dividing bars take the desktop background's colour.
    for (QWidget* bar : {ui->Panel2, ui->Panel3})
        bar->setBackgroundRole(QPalette::Dark);
    layOutForWhatIsShown();
    centreOnScreen(this);
    centreOnScreen(this);

    connect(ui->Button1, &QPushButton::clicked, this, &TProgramm::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TProgramm::Button2Click);
    connect(ui->Button15, &QPushButton::clicked, this, &TProgramm::Button15Click);
}

TProgramm::~TProgramm() = default;

// The window lists no programs of the maker, so it holds the heading, one dividing bar and the
// two notes above the button bar; the bar that would close the list stays hidden. The window is
// as high as that needs and never narrower than its texts, which stay centred at any width.
void TProgramm::layOutForWhatIsShown() {
    ui->Panel3->hide();
    ui->Panel2->setFixedHeight(kBarHeight);

    auto* texts = new QVBoxLayout(ui->Panel1);
    texts->setContentsMargins(kTextMargin, kTextMargin, kTextMargin, kTextMargin);
    texts->setSpacing(0);
    texts->addWidget(ui->Label1);
    texts->addSpacing(kTextMargin / 2);
    texts->addWidget(ui->Panel2);
    texts->addSpacing(kTextMargin / 2);
    texts->addWidget(ui->Label14);
    texts->addWidget(ui->Label15);
    texts->addStretch(1);

    auto* buttons = new QHBoxLayout(ui->Panel4);
    buttons->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
    buttons->setSpacing(kButtonGap);
    buttons->addStretch(1);
    for (QPushButton* button : {ui->Button1, ui->Button2, ui->Button15}) {
        button->setFixedSize(kButtonSize);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    ui->Panel4->setFixedHeight(kButtonBarHeight);

    // The panel fills the window above the bottom bar, whatever size the user gives the window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ui->Panel1, 1);
    layout->addWidget(ui->Panel4);
    resize(kWidth, layout->sizeHint().height());
}

void TProgramm::Button1Click() {
    openWebPage(HomePageAddress);
}

void TProgramm::Button2Click() {
    close();
}

void TProgramm::Button15Click() {
    showHelpContext(this, kHelpOtherPrograms);
}

}  // namespace quillon
