#include "hotkey/file_list_box.h"
#include "hotkey/unit4.h"
#include "shell/unit1.h"
#include "shell/window_setup.h"

namespace quillon {

namespace {
constexpr qsizetype kMaxTitleLength = 254;
}  // namespace

QString TForm1::GetWindowCaption(WindowHandle window) {
    return desktop().GetWindowTextW(window).left(kMaxTitleLength);
}

void TForm1::WMHotKey(quint16 id) {
    // While a start-up box is open the hotkey is live but the picker may not exist yet.
    if (id != FHotKey || !Form4)
        return;
    const WindowHandle foreground = desktop().GetForegroundWindow();
    // Neither our main window nor the picker can be the target: keys typed into the picker would
    // move its selection, and each move would type the snippet again.
    if (foreground == desktop().handleOf(this) || foreground == desktop().handleOf(Form4))
        return;
    FLastWindowHWND = foreground;
    Form4->FileListBox1()->setMask(snippetMask());
    Form4->setWindowTitle(QStringLiteral("Texte erstellen in ") + GetWindowCaption(FLastWindowHWND));
    showRaised(Form4);
    if (desktop().IsIconic(this))
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // A parked main window is not on the screen, so there is nothing to activate: asking the
    // desktop would only wait in vain for it to take the focus.
    if (isVisible()) {
        desktop().SetForegroundWindow(desktop().handleOf(this));
        desktop().SetActiveWindow(desktop().handleOf(this));
        // The activation brings the main window, which stays on top as well, over the picker:
        // the list the user came for goes in front again, the main window keeps the focus.
        Form4->raise();
    }
    TargetWindow = FLastWindowHWND;
}

void TForm1::exteanzeigen2Click() {
    Form4->FileListBox1()->Update();
    Form4->FileListBox1()->setMask(snippetMask());
    showInFront(Form4);
}

void TForm1::Merkzettelanzeigen1Click() {
    Form4->FileListBox1()->setMask(snippetMask());
    showInFront(Form4);
}

}  // namespace quillon
