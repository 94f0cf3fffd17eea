/*
 * Sets fonts, sizes, places and stacking of the widgets passed in, and keeps no state of its own.
 * A font request runs from setPixelFont through formFont to familiesFor, which lists the faces.
 * growToText measures with the font the widget has, so the font must be set before it. Both
 * centring functions use the window's current size, so sizing comes first too.
 */
#include "toolkit/window_setup.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace quillon {

namespace {

// Room kept free between a grown text and the right edge of its parent.
constexpr int kEdgeMargin = 4;

// The faces to try, in order. The form's own face first (a Windows desktop has it); "MS Sans
// Serif" is a bitmap face that Windows itself replaces by Microsoft Sans Serif.
QStringList familiesFor(const QString& family) {
    if (family.compare(QStringLiteral("Book Antiqua"), Qt::CaseInsensitive) == 0)
        return {family, QStringLiteral("Palatino Linotype"), QStringLiteral("DejaVu Serif")};
    const QString face = family.compare(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("Microsoft Sans Serif")
                             : family;
    return {face, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Tahoma"),
            QStringLiteral("Segoe UI")};
}

}  // namespace

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                            screen->availableGeometry()));
}

QFont formFont(const QString& family, int pixels) {
    QFont font;
    font.setFamilies(familiesFor(family));
    // The hint guides Qt's choice only when none of the listed families is installed.
    font.setStyleHint(family.compare(QStringLiteral("Book Antiqua"), Qt::CaseInsensitive) == 0 ? QFont::Serif
                                                                                               : QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

void setPixelFont(QWidget* widget, const QString& family, int pixels) {
    widget->setFont(formFont(family, pixels));
}

void growToText(QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return;
    // Polishing applies the style first; without it the size hint could differ from what the shown
    // widget needs.
    widget->ensurePolished();
    const int needed = widget->sizeHint().width();
    if (needed <= widget->width())
        return;
    // qMax keeps a widget that already reaches past the limit from shrinking. In a parent 300
    // wide, a label at x 100 may grow to 196; a text needing 250 then wraps.
    const int widest = qMax(widget->width(), parent->width() - kEdgeMargin - widget->x());
    widget->resize(qMin(needed, widest), widget->height());
    auto* label = qobject_cast<QLabel*>(widget);
    if (needed > widest && label) {
        // Wrapping goes on before the height is asked for, so that the broken lines count.
        label->setWordWrap(true);
        label->resize(label->width(), qMax(label->height(), label->heightForWidth(label->width())));
    }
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
        // QRect::right() is the last pixel inside, hence the + 1: in a room from 0 to 1919, a
        // window 400 wide starts at 1520 at most. The inner max keeps the bounds in the order
        // std::clamp requires; a window wider than the room starts at its left edge.
        placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width() + 1)));
        placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height() + 1)));
    }
    window->move(placed.topLeft());
}

}  // namespace quillon
