#include "toolkit/help_context.h"

#include <QWindow>

#include "toolkit/help_window.h"
#include "toolkit/program_values.h"
#include "toolkit/window_setup.h"

namespace quillon {

namespace {

HelpWindow*& window() {
    static HelpWindow* help = nullptr;
    return help;
}

// The help belongs to the window that asked: the desktop keeps it above that window (which may
// stay on top of normal windows), and a modal window (the settings) does not block its input.
void belongTo(QWidget* help, QWidget* asker) {
    QWindow* owner = asker ? asker->windowHandle() : nullptr;
    help->winId();
    if (help->windowHandle()->transientParent() == owner)
        return;
    // A window's owner and blocking are settled when it is shown.
    help->hide();
    help->windowHandle()->setTransientParent(owner);
}

}  // namespace

void showHelpContext(QWidget* asker, int context) {
    if (!window())
        window() = new HelpWindow();
    window()->showContext(HelpFilePath, context);
    QWidget* owner = asker ? asker->window() : nullptr;
    belongTo(window(), owner);
    if (owner)
        centreOver(window(), owner);
    showInFront(window());
}

HelpWindow* helpWindow() {
    return window();
}

void destroyHelpWindow() {
    delete window();
    window() = nullptr;
}

}  // namespace quillon
