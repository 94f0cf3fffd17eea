#pragma once

#include "desktop/launcher.h"

namespace quillon::win32 {

// Programs and web pages through the Windows shell (ShellExecuteW), which returns the Windows
// result codes the program shows.
class ShellLauncher : public Launcher {
public:
    int startProgram(const QString& program, const QString& folder) override;
    bool openWebPage(const QUrl& address) override;
};

}  // namespace quillon::win32
