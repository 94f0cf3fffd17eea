#include "toolkit/help_context.h"

#include <QApplication>
#include <QWindow>

#include "toolkit/help_window.h"
#include "toolkit/program_values.h"

namespace quillon {

namespace {

HelpWindow*& window() {
    static HelpWindow* help = nullptr;
    return help;
}

// Help asked for from a modal window (the settings' "Hilfe") belongs to that window: otherwise
// the modal window blocks the help's input until it closes. Asked for elsewhere, it stands alone.
void belongToModalWindow(QWidget* help) {
    QWidget* modal = QApplication::activeModalWidget();
    QWindow* owner = modal ? modal->windowHandle() : nullptr;
    help->winId();
    if (help->windowHandle()->transientParent() == owner)
        return;
    // A window's blocking is settled when it is shown.
    help->hide();
    help->windowHandle()->setTransientParent(owner);
}

}  // namespace

void showHelpContext(int context) {
    if (!window())
        window() = new HelpWindow();
    window()->showContext(HelpFilePath, context);
    belongToModalWindow(window());
    window()->show();
    window()->raise();
    window()->activateWindow();
}

HelpWindow* helpWindow() {
    return window();
}

void destroyHelpWindow() {
    delete window();
    window() = nullptr;
}

}  // namespace quillon
