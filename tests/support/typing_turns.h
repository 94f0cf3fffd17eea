#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "desktop/keyboard_output.h"

namespace quillon {

// Types text through the keyboard while `user` plays the user: it is called whenever the program
// takes its events during the text, with the number of that turn (1 the first). The stop, if the
// text did not reach its end.
inline std::optional<TypingStopped> typeWhile(KeyboardOutput& keyboard, const QString& text,
                                              const std::function<void(int turn)>& user) {
    QTimer tick;
    tick.setInterval(0);
    int turn = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { user(++turn); });
    tick.start();
    try {
        keyboard.typeText(text);
    } catch (const TypingStopped& stopped) {
        return stopped;
    }
    return std::nullopt;
}

}  // namespace quillon
