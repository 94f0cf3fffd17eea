/*
 * Turns exceptions that escape event or creation handlers into an error box instead of letting
 * them unwind through Qt's event loop. notify wraps each delivery in runHandler, which passes the
 * caught exception to errorText for its message.
 */
#include "shell/quillon_application.h"

#include <QThread>
#include <stdexcept>

#include "shell/qt_translations.h"
#include "toolkit/dialogs.h"
#include "toolkit/window_owner.h"

namespace quillon {

QuillonApplication::QuillonApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quillon"));
    // Parking hides the main window, so a last closed window must not end the loop.
    setQuitOnLastWindowClosed(false);
    installQtTranslations();
    keepWindowsAboveMainWindow(*this);
}

bool QuillonApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // If the handler throws, handled keeps its false and Qt treats the event as not handled.
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

bool ApplicationTerminated = false;

void terminateApplication() {
    ApplicationTerminated = true;
    // Without a running loop, exit would leave a stop behind that ends the next loop at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
}

void runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        dialogs().showError(errorText(std::current_exception()));
    }
}

}  // namespace quillon
