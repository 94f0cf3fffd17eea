#include "shell/unit1.h"

#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QTimer>

#include "data/options_record.h"
#include "hotkey/hotkey_values.h"
#include "shell/decoder.h"
#include "toolkit/dialogs.h"
#include "toolkit/program_values.h"
#include "toolkit/window_setup.h"
#include "ui_unit1.h"
#include "windows/farben.h"
#include "windows/unit3_options.h"

namespace quillon {

TForm1* Form1 = nullptr;

namespace {
constexpr QSize kClientSize{384, 153};
constexpr int kWindowFontPixels = 11;
constexpr int kLogoLabelPixelHeight = 37;
// Taken off the client height for the picture area: 153 - 21 = 132 pixels.
constexpr int kStatusBarHeight = 21;
}  // namespace

TForm1::TForm1() : ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    setPixelFont(this, QStringLiteral("Tahoma"), kWindowFontPixels);
    QFont labelFont = formFont(QStringLiteral("Book Antiqua"), kLogoLabelPixelHeight);
    labelFont.setBold(true);
    ui->Label1->setFont(labelFont);

    // The status bar has one panel: a centred text over its whole width.
    auto* panel = new QLabel(ui->StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel0"));
    panel->setAlignment(Qt::AlignCenter);
    ui->StatusBar1->addWidget(panel, 1);

    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(1000);
    timer->start();

    // Client area below the menu bar: the picture area and the status bar; the window itself
    // takes the size of its contents, so it cannot be resized.
    ui->centralwidget->setFixedSize(kClientSize.width(), kClientSize.height() - kStatusBarHeight);
    ui->StatusBar1->setFixedHeight(kStatusBarHeight);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    centreOnScreen(this);

    // Comes after Timer1 exists, because connectTrayHandlers looks the timer up by name.
    connectTrayHandlers();
    connectMenus();
}

TForm1::~TForm1() = default;

QLabel* TForm1::statusText() const {
    return ui->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
}

QTimer* TForm1::timer() const {
    return findChild<QTimer*>(QStringLiteral("Timer1"));
}

QString hotKeyHeldText(quint16 virtualKey) {
    const QString key = QStringLiteral("Strg+") + keyName(virtualKey);
    return QStringLiteral("Der Hotkey %1 ist schon von einem anderen Programm belegt: In Quillon bewirkt er "
                          "nichts.\n\nEinen anderen Hotkey wählen Sie unter „Sonstiges“ → „Einstellungen“: "
                          "die Taste eingeben, „Hotkey registrieren“, „Speichern“, dann Quillon neu starten.")
            .arg(key);
}

void TForm1::FormCreate() {
    // Said once, here: the settings the user made are not there, and cannot be saved.
    if (const QString unread = opt_lesen(); !unread.isEmpty())
        dialogs().showMessage(unread);
    QuitRequested = 0;
    HelpFilePath = AppDir + QStringLiteral("Quillon-Hilfe.chm");
    if (!QFileInfo(HelpFilePath).isFile())
        dialogs().showMessage(QStringLiteral("Hilfe-Datei nicht gefunden") + QChar(u'\r') + HelpFilePath);
    FLastWindowHWND = 0;

    FHotKey = Options.hotKeyValue();
    CurrentVKey = Options.vKey();
    // Held by another program (a Quillon from another folder too), the hotkey would do nothing
    // at all, though the caption names it. The zero record names no key yet.
    desktop().hotkeys().tellLaterRefusal([](const QString& text) { dialogs().showMessage(text); });
    if (!desktop().hotkeys().registerHotKey(this, FHotKey, Modifier::Control, Options.vKey()) && Options.vKey() != 0)
        dialogs().showMessage(hotKeyHeldText(Options.vKey()));

    setWindowTitle(mainWindowCaption());

    DecodeString(ScrambledStatusTexts[0]);
    const QString first = DecodedText;
    DecodeString(ScrambledStatusTexts[1]);
    statusText()->setText(first + QLatin1Char(' ') + DecodedText);

    if (Options.trayAtStart() == 1)
        InderTaskleisteablegen1Click();

    TFarbe::style_lesen();
}

}  // namespace quillon
