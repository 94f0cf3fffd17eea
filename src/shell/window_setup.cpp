/*
 * Places windows within the screen's available area, and restores, shows and raises them. Only
 * showInFront also asks for the focus; it builds on showRaised, which leaves activation out.
 */
#include "shell/window_setup.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace quillon {

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                            screen->availableGeometry()));
}

void setPixelFont(QWidget* widget, const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    widget->setFont(font);
}

void showRaised(QWidget* window) {
    // Showing alone leaves a minimised window on the task bar, out of sight.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
}

void showInFront(QWidget* window) {
    showRaised(window);
    window->activateWindow();
}

void centreOver(QWidget* window, const QWidget* over) {
    const QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->frameGeometry().size(),
                                       over->frameGeometry());
    if (screen) {
        const QRect room = screen->availableGeometry();
        // room.right() is the last pixel inside, hence the + 1: in a room from 0 to 1919, a window
        // 400 wide may start at 1520 at most. For a window wider than the room, std::max keeps
        // clamp's upper bound from dropping below the lower, and the left edge stays visible.
        placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width() + 1)));
        placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height() + 1)));
    }
    window->move(placed.topLeft());
}

}  // namespace quillon
