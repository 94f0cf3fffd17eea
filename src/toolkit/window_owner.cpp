#include "toolkit/window_owner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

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
        if (event->type() == QEvent::Show && watched->isWidgetType())
            giveOwner(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void giveOwner(QWidget* widget) {
        if (!MainWindow || widget == MainWindow || !isFramedWindow(widget) || staysOnTop(widget))
            return;
        QWindow* window = widget->windowHandle();
        QWindow* main = MainWindow->windowHandle();
        if (!window || !main || window->transientParent())
            return;
        window->setTransientParent(main);
    }
};

}  // namespace

void keepWindowsAboveMainWindow(QCoreApplication& application) {
    application.installEventFilter(new OwnerOnShow(&application));
}

}  // namespace quillon
