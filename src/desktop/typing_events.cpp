/*
 * Runs one pass over the pending events with an application-wide filter that swallows user input.
 * takeEventsWhileTyping keeps the filter installed just for that pass, and isUserInput decides by
 * event type what is dropped; other events reach their receivers.
 */
#include "desktop/typing_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace quillon {

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Qt tries shortcuts before it delivers KeyPress, so dropping KeyPress alone would still let
    // one fire.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

class DropUserInput : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return isUserInput(event->type()); }
};

}  // namespace

void takeEventsWhileTyping() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    DropUserInput filter;
    application->installEventFilter(&filter);
    QCoreApplication::processEvents();
    application->removeEventFilter(&filter);
}

}  // namespace quillon
