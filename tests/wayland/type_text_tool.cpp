// Types the UTF-8 text of a file into the focused window of a wlroots desktop with Quillon's
// virtual keyboard: the Wayland ring's and the benchmark's way to drive the engine on its own.
#include <QFile>
#include <QString>

#include <cstdio>

#include "hotkey/wayland/virtual_keyboard.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXT-FILE\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const QString text = QString::fromUtf8(file.readAll());
    try {
        quillon::wayland::VirtualKeyboard keyboard;
        keyboard.type(text);
    } catch (const quillon::wayland::VirtualKeyboardError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
