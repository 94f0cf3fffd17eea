#include "shell/later_starts.h"

#include <QCoreApplication>
#include <cstring>

#include "shell/desktop_factory.h"
#include "shell/unit1.h"
#include "toolkit/program_values.h"

namespace quillon {

bool handOverToRunningQuillon(int argc, char** argv) {
    bool picker = false;
    for (int i = 1; i < argc; ++i)
        picker = picker || std::strcmp(argv[i], "--picker") == 0;
    // Only for the program's folder: no window system is needed to hand the request over.
    int coreArgc = 1;
    QCoreApplication core(coreArgc, argv);
    return StartRequests::handToRunningInstance(
            StartRequests::socketNameFor(QCoreApplication::applicationDirPath()),
            picker ? StartRequests::Request::Picker : StartRequests::Request::Front, letRunningQuillonTakeTheFront);
}

std::unique_ptr<StartRequests> answerLaterStarts() {
    auto requests = std::make_unique<StartRequests>(StartRequests::socketNameFor(AppDir));
    requests->listen();
    QObject::connect(requests.get(), &StartRequests::frontRequested, [] {
        // A start-up box may come before the main window exists.
        if (Form1)
            Form1->StartedAgain();
    });
    return requests;
}

}  // namespace quillon
