#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace quillon {

// The application object. An exception that escapes any event handler is shown in the standard
// error box and the program goes on; only the main window's allowed close ends it.
class QuillonApplication : public QApplication {
public:
    QuillonApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Ends the running message loop, as the toolkit does once the main window has closed for good:
// the program then destroys its windows and ends with exit code 0. Unlike quit(), it asks no
// window to close first, so no window can refuse it.
void terminateApplication();
// True once terminateApplication was called.
extern bool ApplicationTerminated;

// The German text of an exception as the error box shows it.
QString errorText(const std::exception_ptr& error);

// Runs a handler under the same rule: an escaping exception ends the handler at that step and is
// shown in the error box. Creation handlers run through this, so the window exists anyway.
void runHandler(const std::function<void()>& handler);

}  // namespace quillon
