#pragma once

#include <QString>

class QUrl;

namespace quillon {

// Starting another program and opening web pages.
class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts the program at this full path (never looked for on a search path) in folder,
    // without waiting for it. Above 32: started; else the Windows error code: 2 file missing,
    // 3 folder missing, 5 no permission, 8 the system could not start it, 11 not a program.
    virtual int startProgram(const QString& program, const QString& folder) = 0;
    // Hands an http or https page to the desktop's browser; any other address is refused.
    // False when it was refused or could not be handed over.
    virtual bool openWebPage(const QUrl& address) = 0;
};

// An http or https address with a host: the only addresses the program hands to the browser.
bool isWebAddress(const QUrl& url);

}  // namespace quillon
