#include "desktop/null_desktop.h"

#include <QCursor>
#include <QWidget>
#include <cstdio>

#include "desktop/shell_execute.h"

namespace quillon {

NullDesktop::NullDesktop(const QString& platformName) {
    std::fprintf(stderr,
                 "quillon: no desktop layer for the window system \"%s\": hotkeys, typing and the tray "
                 "icon do nothing in this run.\n",
                 qPrintable(platformName));
}

bool NullDesktop::IsIconic(QWidget* applicationWindow) {
    return applicationWindow && applicationWindow->isMinimized();
}

QPoint NullDesktop::GetCursorPos() {
    return QCursor::pos();
}

// Starting programs and opening pages needs no window system of its own.
int NullDesktop::ShellExecuteW(QWidget*, const QString& verb, const QString& file, const QString& parameters,
                               const QString& directory, int) {
    return shellExecute(verb, file, parameters, directory);
}

WindowHandle NullDesktop::handleOf(QWidget* window) {
    return window ? static_cast<WindowHandle>(window->winId()) : 0;
}

}  // namespace quillon
