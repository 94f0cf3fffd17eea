#include "desktop/null_desktop.h"

#include <QWidget>
#include <cstdio>

namespace quillon {

NullDesktop::NullDesktop(const QString& platformName) {
    std::fprintf(stderr,
                 "quillon: no desktop layer for the window system \"%s\": hotkeys and typing do "
                 "nothing in this run.\n",
                 qPrintable(platformName));
}

WindowHandle NullDesktop::handleOf(QWidget* window) {
    return window ? static_cast<WindowHandle>(window->winId()) : 0;
}

}  // namespace quillon
