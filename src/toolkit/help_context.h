#pragma once

class QWidget;

namespace quillon {

class HelpWindow;

// Shows the help topic of a context number from the help file (HelpFilePath) in the help
// window, centred over the window that asked and above it. An unknown number shows the start
// page with a notice. Throws IoError (naming the file) when the help file cannot be opened; the
// handler that asked then shows the error box.
void showHelpContext(QWidget* asker, int context);

// The help window, once help has been shown; nullptr before.
HelpWindow* helpWindow();
// Deletes the help window (at the end of the program, and between tests).
void destroyHelpWindow();

}  // namespace quillon
