/*
 * Keeps one help window, created at the first request and reused until it is destroyed.
 */
#include "shell/help_context.h"

#include "shell/help_window.h"
#include "shell/unit1_values.h"

namespace quillon {

namespace {

HelpWindow*& window() {
    static HelpWindow* help = nullptr;
    return help;
}

}  // namespace

void showHelpContext(int context) {
    if (!window())
        window() = new HelpWindow();
    window()->showContext(HelpFilePath, context);
    window()->show();
    window()->raise();
    window()->activateWindow();
}

HelpWindow* helpWindow() {
    return window();
}

void destroyHelpWindow() {
    delete window();
    // Makes a second call harmless and lets the next request create a new window.
    window() = nullptr;
}

}  // namespace quillon
