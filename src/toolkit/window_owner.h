#pragma once

class QCoreApplication;

namespace quillon {

// The main window stays on top of normal windows. Every other window of the program comes up in
// front of it: one that stays on top itself shares the main window's layer and rises when shown;
// any other one belongs to a window of ours (its transient parent: the owner on Windows, the
// parent on Wayland, WM_TRANSIENT_FOR on X11), which the desktop keeps it above. A window that
// names no owner of its own belongs to the main window, as on Windows every form belongs to the
// main form, also while that is parked: once it comes back, such a window is shown again above it.
// X11 names the owner of dialogs only: a window that must belong to another is a dialog.
// Installs that rule for every window the application shows from now on.
void keepWindowsAboveMainWindow(QCoreApplication& application);

}  // namespace quillon
