#include "hotkey/unit4.h"

#include <QLocale>
#include <QPushButton>

#include <algorithm>

#include "data/file_names.h"
#include "data/snippet_file.h"
#include "desktop/character_names.h"
#include "desktop/desktop.h"
#include "hotkey/file_list_box.h"
#include "hotkey/hotkey_log.h"
#include "toolkit/dialogs.h"
#include "toolkit/program_values.h"
#include "toolkit/window_setup.h"
#include "ui_unit4.h"

namespace quillon {

TForm4* Form4 = nullptr;
WindowHandle TargetWindow = 0;

namespace {
constexpr quint32 kKeyT = 0x54;
constexpr quint32 kKeyE = 0x45;
constexpr int kWindowFontPixels = 11;
constexpr int kListFontPixels = 12;
// So many characters are named in the box; a longer list would push its buttons off the screen.
constexpr std::size_t kNamedCharacters = 12;

// Why nothing was typed, where the target window is not there to take the keys.
const QString kTargetClosed =
        QStringLiteral("Das Fenster, in das Quillon tippen sollte, ist inzwischen geschlossen worden. Es wurde nichts "
                       "getippt.\n\nDrücken Sie den Hotkey in dem Fenster, in das der Text soll.");
const QString kTargetNotInFront =
        QStringLiteral("Das Fenster, in das Quillon tippen sollte, ließ sich nicht nach vorn holen. Damit der Text in "
                       "kein anderes Fenster geht, wurde nichts getippt.\n\nHolen Sie das Fenster nach vorn und "
                       "drücken Sie dort den Hotkey noch einmal.");
const QString kFocusNotBack =
        QStringLiteral("Der Desktop hat die Tastatur nicht rechtzeitig an das Fenster zurückgegeben, in das Quillon "
                       "tippen sollte. Damit der Text in kein anderes Fenster geht, wurde nichts getippt.\n\nKlicken "
                       "Sie in das Fenster und drücken Sie dort den Hotkey noch einmal.");

// Why the box's characters cannot be typed, for those the text holds.
QString whyNotTyped(const std::u32string& leftOut) {
    const auto controls = std::count_if(leftOut.begin(), leftOut.end(), isPressingControl);
    if (controls == 0)
        return QStringLiteral("Es gibt sie auf keiner Taste der Tastaturbelegung.");
    const QString pressed = QStringLiteral("Tasten wie die Rücktaste, Entf oder Esc drücken");
    if (static_cast<std::size_t>(controls) == leftOut.size())
        return QStringLiteral("Es sind Steuerzeichen: Getippt würden sie im Zielfenster %1.").arg(pressed);
    return QStringLiteral("Die Steuerzeichen unter ihnen würden im Zielfenster %1, die übrigen gibt es auf keiner "
                          "Taste der Tastaturbelegung.")
            .arg(pressed);
}

// The user chooses, before the first key, what happens to characters that are not typed
// (control characters, and those the desktop cannot type): they are never left out unasked.
// "Not at all" is the default.
bool typeWithoutThem(const std::u32string& leftOut) {
    QString names = characterNames(std::u32string_view(leftOut).substr(0, kNamedCharacters));
    if (leftOut.size() > kNamedCharacters)
        names += QStringLiteral(" und %1 weitere").arg(leftOut.size() - kNamedCharacters);
    qCInfo(lcHotkey).noquote() << watched::kAskingWithout << characterNames(leftOut);
    const bool without = dialogs().chooseWay(
            QStringLiteral("Diese Zeichen des Textes kann Quillon hier nicht tippen:\n\n%1\n\n%2\n\nDen Text ohne "
                           "diese Zeichen tippen oder gar nicht?")
                    .arg(names, whyNotTyped(leftOut)),
            QStringLiteral("&Ohne diese Zeichen tippen"), QStringLiteral("&Nicht tippen"));
    qCInfo(lcHotkey) << (without ? watched::kTypingWithout : "answered: not typing the text");
    return without;
}

// A file beyond what a person types is asked about before it is read: read whole and typed
// key by key it holds the memory, and the target and the keyboard for minutes or hours (on X11
// some 80,000 characters a second, through GNOME's portal 700). 4 MB is some 2,000 pages, five
// thick novels: no snippet comes near it, and below it the text is read and typed at once.
constexpr qint64 kLargestUnaskedSnippet = 4'000'000;

bool readWhole(const std::filesystem::path& file, const QString& name) {
    const qint64 size = snippetFileSize(file);
    if (size <= kLargestUnaskedSnippet)
        return true;
    if (TargetWindow == 0) {
        qCInfo(lcHotkey, "not read: a snippet of %lld bytes, and no window to type it into", size);
        return false;
    }
    qCInfo(lcHotkey, "asking whether to type a snippet of %lld bytes", size);
    const bool typeIt = dialogs().chooseWay(
            QStringLiteral("Die Datei „%1“ ist %2 MB groß: weit mehr als ein Text, den man von Hand tippt. Sie "
                           "Zeichen für Zeichen zu tippen kann Minuten bis Stunden dauern, und so lange gehen alle "
                           "Tasten in das Fenster.\n\nDen Text trotzdem tippen?")
                    .arg(name, QLocale(QLocale::German).toString(static_cast<double>(size) / 1e6, 'f', 1)),
            QStringLiteral("&Trotzdem tippen"), QStringLiteral("&Nicht tippen"));
    qCInfo(lcHotkey) << (typeIt ? "answered: typing the large text" : "answered: not typing the large text");
    return typeIt;
}

// The text with every CR LF a single CR, in one pass: the memo keeps its own.
QString withCrLineEnds(const QString& text) {
    QString typed(text.size(), Qt::Uninitialized);
    QChar* out = typed.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' || i == 0 || text[i - 1] != u'\r')
            *out++ = text[i];
    }
    typed.truncate(out - typed.data());
    return typed;
}

// The characters of the text that are not typed: control characters, which would press editing
// keys on every desktop, first, then those this desktop cannot type.
std::u32string charactersLeftOut(const QString& typed) {
    std::u32string leftOut = pressingControlsOf(typed);
    for (const char32_t c : desktop().keyboard().untypableCharacters(typed))
        if (!isPressingControl(c))
            leftOut.push_back(c);
    return leftOut;
}
}  // namespace

QString snippetMask() {
    return AppDir + QStringLiteral("Mustertexte/*.txt");
}

TForm4::TForm4() : ui(std::make_unique<Ui::TForm4>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setPixelFont(this, QStringLiteral("MS Sans Serif"), kWindowFontPixels);
    setPixelFont(ui->FileListBox1, QStringLiteral("Microsoft Sans Serif"), kListFontPixels);
    ui->Panel1->setBackgroundRole(QPalette::Light);
    ui->FileListBox1->viewport()->setBackgroundRole(QPalette::Button);
    ui->FileListBox1->setEntryHeight(kPickerEntryHeight);
    centreOnScreen(this);

    connect(ui->FileListBox1, &FileListBox::Click, this, &TForm4::FileListBox1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
}

TForm4::~TForm4() = default;

FileListBox* TForm4::FileListBox1() const {
    return ui->FileListBox1;
}

void TForm4::FormCreate() {
    ui->FileListBox1->setMask(snippetMask());
    FLastWindowHWND = 0;

    FHotKey = desktop().hotkeys().hotKeyId(QStringLiteral("Hotkey1"));
    desktop().hotkeys().registerHotKey(this, FHotKey, Modifier::Control, kKeyT);
    FHotKey = desktop().hotkeys().hotKeyId(QStringLiteral("Hotkey2"));
    desktop().hotkeys().registerHotKey(this, FHotKey, Modifier::Control, kKeyE);
}

void TForm4::FileListBox1Click() {
    memo1_.clear();
    // The entry's name as the folder holds it: a name that is no UTF-8 is listed readably, and
    // opened by its own bytes.
    const std::filesystem::path name = ui->FileListBox1->selectedFileName();
    const QString shownName = ui->FileListBox1->selectedName();
    qCDebug(lcHotkey).noquote() << watched::kChosen << shownName;
    bool refused = false;
    if (!name.empty()) {
        const std::filesystem::path file = systemPath(AppDir + QStringLiteral("Mustertexte/")) / name;
        if (readWhole(file, shownName))
            memo1_ = muster_lesen(file);
        else
            refused = true;
    }

    if (TargetWindow > 0) {
        QString typed = withCrLineEnds(memo1_);
        const std::u32string leftOut = refused ? std::u32string() : charactersLeftOut(typed);
        const bool typing = !refused && (leftOut.empty() || typeWithoutThem(leftOut));
        if (typing && !leftOut.empty())
            typed = withoutCharacters(typed, leftOut);

        TargetWindows& windows = desktop().windows();
        // Where the desktop gives the focus back by itself, the picker steps aside for the target
        // window; the next hotkey opens it again.
        if (windows.givesFocusBack())
            hide();
        windows.bringToFront(TargetWindow);
        if (!typing)
            return;
        // Keys go to whichever window has the focus: type only into the remembered window, never
        // into what happens to be in front after it was closed or could not be activated.
        // Nothing typed is never left unexplained.
        if (!windows.stillExists(TargetWindow).value_or(false)) {
            qCWarning(lcHotkey, "nothing typed: the target window 0x%llx was closed", TargetWindow);
            dialogs().showInformation(kTargetClosed);
            return;
        }
        if (!windows.isInFront(TargetWindow).value_or(false)) {
            if (windows.givesFocusBack()) {
                qCWarning(lcHotkey, "nothing typed: the desktop did not give the focus back from Quillon's windows in time");
                dialogs().showInformation(kFocusNotBack);
            } else {
                qCWarning(lcHotkey, "nothing typed: the target window 0x%llx did not come to the front", TargetWindow);
                dialogs().showInformation(kTargetNotInFront);
            }
            return;
        }
        try {
            desktop().keyboard().typeText(typed);
        } catch (const TypingStopped& stopped) {
            qCInfo(lcHotkey) << (stopped.cause() == TypingStopped::Cause::Hotkey ? watched::kTextStopped
                                                                                 : watched::kTextLeftFront)
                             << stopped.typed() << "characters";
            dialogs().showInformation(QString::fromUtf8(stopped.what()));
        }
    }
}

void TForm4::Button1Click() {
    close();
}

}  // namespace quillon
