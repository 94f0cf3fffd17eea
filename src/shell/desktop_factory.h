#pragma once

#include <QString>

#include <memory>

#include "desktop/desktop.h"
#include "desktop/start_requests.h"

namespace quillon {

// Before the application exists: the window system Qt connects to. In a Wayland session that is
// Wayland (where Qt's plugin for it is installed), unless the user chose with QT_QPA_PLATFORM.
// The choice is made through QT_QPA_PLATFORM; true when it was set here and is to be taken back
// once the application exists (programs Quillon starts choose for themselves).
bool chooseWindowSystem();

// Before the application exists, where it is to run on Wayland: the user's menu entry of appId
// written for this Quillon where the desktop has none, so that the desktop portal, which Qt 6.10+
// tells the app id as it starts, knows the program (see wayland/menu_entry.h).
void makeKnownToDesktop(const QString& appId);

// Before the application exists, as a later start hands over: the running Quillon may bring
// its window to the front although this start, not it, is the program the user just started.
void letRunningQuillonTakeTheFront();

// The desktop layer for the window system the application runs on; where the hotkey is a
// command bound in the desktop, it takes the picker requests of later starts.
std::unique_ptr<Desktop> createPlatformDesktop(StartRequests& laterStarts);

}  // namespace quillon
