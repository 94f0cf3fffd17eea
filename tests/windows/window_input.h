#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include "shell/quillon_application.h"

namespace quillon {

// Clicks a window's button as the user does; an exception from its handler goes to the error box.
inline void press(QWidget* window, const char* buttonName) {
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(buttonName));
    ASSERT_NE(button, nullptr) << buttonName;
    runHandler([&] { button->click(); });
}

// One key press and release, delivered to the widget.
inline void typeKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

// Types plain text into a widget, character by character ("\n" as Return).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c == u'\n')
            typeKey(widget, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else
            typeKey(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
}

}  // namespace quillon
