#include "toolkit/window_owner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "toolkit/program_values.h"

namespace quillon {

namespace {

bool staysOnTop(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Framed windows the user works in; menus, tool tips and the tray icon's own window are not.
bool isFramedWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
           !widget->windowFlags().testFlag(Qt::FramelessWindowHint);
}

// The desktop reads a window's owner when the window is mapped; the show event comes just before.
class OwnerOnShow : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == MainWindow)
                QTimer::singleShot(0, this, &OwnerOnShow::showAgainWithTheirOwner);
            else
                giveOwner(widget);
        }
        return false;
    }

private:
    void giveOwner(QWidget* widget) {
        if (!MainWindow || !isFramedWindow(widget) || staysOnTop(widget))
            return;
        QWindow* window = widget->windowHandle();
        QWindow* main = MainWindow->windowHandle();
        if (!window || !main)
            return;
        if (!window->transientParent())
            window->setTransientParent(main);
        if (window->transientParent() == main && !MainWindow->isVisible())
            shownWhileParked_.append(widget);
    }

    // A window shown while the main window was parked found its owner off the screen, and the
    // window manager (openbox) or the compositor (sway) took it for a window of its own; none of
    // them looks again when the owner comes back. Shown again, now that the main window is mapped
    // (its request went out first), it belongs to it; the main window keeps the focus.
    void showAgainWithTheirOwner() {
        const QList<QPointer<QWidget>> windows = std::exchange(shownWhileParked_, {});
        bool shownAgain = false;
        for (QWidget* widget : windows) {
            // Hiding a modal window would end the loop that waits for its answer.
            if (!widget || !widget->isVisible() || widget->isModal() || !MainWindow || !MainWindow->isVisible())
                continue;
            const bool withoutActivating = widget->testAttribute(Qt::WA_ShowWithoutActivating);
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->hide();
            widget->show();
            widget->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
            shownAgain = true;
        }
        // A window manager may hand the focus to a window that belongs to the active one anyway.
        if (shownAgain)
            MainWindow->activateWindow();
    }

    QList<QPointer<QWidget>> shownWhileParked_;
};

}  // namespace

void keepWindowsAboveMainWindow(QCoreApplication& application) {
    application.installEventFilter(new OwnerOnShow(&application));
}

}  // namespace quillon
