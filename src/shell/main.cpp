#include <QGuiApplication>

#include <clocale>

#include "shell/desktop_factory.h"
#include "shell/later_starts.h"
#include "shell/program.h"
#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "toolkit/dialogs.h"
#include "toolkit/program_values.h"
#include "toolkit/style_manager.h"

using namespace quillon;

int main(int argc, char** argv) {
    // The forms' pictures live in the core library's resources.
    Q_INIT_RESOURCE(quillon);
    if (handOverToRunningQuillon(argc, argv))
        return 0;
    const bool windowSystemChosen = chooseWindowSystem();
    // Before the application exists: its windows carry the id to the desktop, which finds the
    // menu entry of that name, and the desktop portal knows the program by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLON_APP_ID));
    makeKnownToDesktop(QStringLiteral(QUILLON_APP_ID));
    QuillonApplication app(argc, argv);
    if (windowSystemChosen)
        qunsetenv("QT_QPA_PLATFORM");
    std::setlocale(LC_ALL, "");
    initProgramValues();
    const std::unique_ptr<StartRequests> laterStarts = answerLaterStarts();
    installDesktop(createPlatformDesktop(*laterStarts));

    StyleManager::TrySetStyle(QStringLiteral("Emerald Light Slate"));
    createWindows();
    Form1->show();
    // The program goes on without typing: editing and managing snippets still work.
    if (const QString missing = desktop().missingForTyping(); !missing.isEmpty())
        dialogs().showMessage(missing);
    const int result = app.exec();
    destroyWindows();
    // The desktop layer gives back what it borrowed from the X server while the connection is open.
    installDesktop(nullptr);
    return result;
}
