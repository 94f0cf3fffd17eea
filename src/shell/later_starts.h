#pragma once

#include <memory>

#include "desktop/start_requests.h"

namespace quillon {

// Before the application exists: while a Quillon runs from this program's folder, a start hands
// its request over (with --picker the picker, else the main window in front) and ends at once;
// true when the running Quillon took it. Without one, a start with --picker is an ordinary start
// and opens no picker: the new main window takes the focus from the window the user came from,
// so the picker would have nowhere to type.
bool handOverToRunningQuillon(int argc, char** argv);

// Once AppDir is known: answers the later starts from its folder for as long as it lives. Each
// brings the main window to the front (out of the tray as well); picker requests go to the
// desktop layer where it takes them.
std::unique_ptr<StartRequests> answerLaterStarts();

}  // namespace quillon
