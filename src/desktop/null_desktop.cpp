/*
 * Reports the unsupported platform once at construction and keeps its name for the explanation
 * that missingForTyping gives the user.
 */
#include "desktop/null_desktop.h"

#include <QWidget>
#include <cstdio>

namespace quillon {

NullDesktop::NullDesktop(const QString& platformName) : platformName_(platformName) {
    std::fprintf(stderr,
                 "quillon: no desktop layer for the window system \"%s\": hotkeys and typing do "
                 "nothing in this run.\n",
                 qPrintable(platformName));
}

// Not empty, which is how a Desktop says that typing does not work.
QString NullDesktop::missingForTyping() {
    return QStringLiteral("Quillon kennt die Fensteroberfläche \"%1\" nicht: Hier kann es weder einen "
                          "Hotkey belegen noch Texte tippen.\n\nAbhilfe: Quillon ohne eine Angabe in "
                          "QT_QPA_PLATFORM starten, unter Linux in einer X11- oder Wayland-Sitzung.\n\n"
                          "Quillon läuft trotzdem: Texte bearbeiten und verwalten geht wie sonst.")
            .arg(platformName_);
}

// winId() creates the native window if the widget has none yet, so asking has a side effect.
WindowHandle NullDesktop::handleOf(QWidget* window) {
    return window ? static_cast<WindowHandle>(window->winId()) : 0;
}

}  // namespace quillon
