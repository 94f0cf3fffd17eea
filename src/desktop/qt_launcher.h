#pragma once

#include "desktop/launcher.h"

namespace quillon {

// The launcher on desktops where Qt does it all: programs through QProcess (a program is an ELF
// file or a script naming its interpreter), pages through the desktop's browser.
class QtLauncher : public Launcher {
public:
    int startProgram(const QString& program, const QString& folder) override;
    bool openWebPage(const QUrl& address) override;
};

}  // namespace quillon
