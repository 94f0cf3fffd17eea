#include "hotkey/file_list_box.h"
#include "hotkey/hotkey_log.h"
#include "hotkey/unit4.h"
#include "shell/unit1.h"
#include "toolkit/window_setup.h"

namespace quillon {

namespace {

constexpr qsizetype kMaxTitleLength = 254;

// The picker with the snippet folder, restored if it was minimised, above the other windows.
void showPicker() {
    Form4->FileListBox1()->setMask(snippetMask());
    showRaised(Form4);
}

// The same from a menu: the user turns to the picker, so it takes the focus as well.
void showPickerInFront() {
    showPicker();
    Form4->activateWindow();
}

}  // namespace

QString TForm1::GetWindowCaption(WindowHandle window) {
    return desktop().windows().titleOf(window).value_or(QString()).left(kMaxTitleLength);
}

void TForm1::WMHotKey(quint16 id) {
    // While a start-up box is open the hotkey is live but the picker may not exist yet.
    if (id != FHotKey || !Form4)
        return;
    // Pressed again while a text is being typed: the user wants that text stopped, not the picker.
    if (desktop().keyboard().stopTyping())
        return;
    TargetWindows& windows = desktop().windows();
    const WindowHandle foreground = windows.windowInFront().value_or(0);
    // Neither our main window nor the picker can be the target: keys typed into the picker would
    // move its selection, and each move would type the snippet again.
    if (foreground == windows.handleOf(this) || foreground == windows.handleOf(Form4)) {
        qCInfo(lcHotkey).noquote() << watched::kOwnWindowInFront << "- the picker stays as it is";
        return;
    }
    FLastWindowHWND = foreground;
    Form4->setWindowTitle(QStringLiteral("Texte erstellen in ") + GetWindowCaption(FLastWindowHWND));
    showPicker();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // A parked main window is not on the screen, so there is nothing to activate: asking the
    // desktop would only wait in vain for it to take the focus.
    if (isVisible()) {
        windows.bringToFront(windows.handleOf(this));
        // The activation brings the main window, which stays on top as well, over the picker:
        // the list the user came for goes in front again, the main window keeps the focus.
        Form4->raise();
    }
    TargetWindow = FLastWindowHWND;
}

void TForm1::exteanzeigen2Click() {
    Form4->FileListBox1()->Update();
    showPickerInFront();
}

void TForm1::Merkzettelanzeigen1Click() {
    showPickerInFront();
}

}  // namespace quillon
