#pragma once

class QString;
class QWidget;

namespace quillon {

// Puts a window in the middle of the screen it will appear on.
void centreOnScreen(QWidget* window);

// Gives a widget the named font at a size in pixels, as the form descriptions give it.
void setPixelFont(QWidget* widget, const QString& family, int pixels);

// Shows a window, restored if it was minimised, and brings it to the front; a window that is
// shown already just comes forward.
void showInFront(QWidget* window);

// Shows a window, restored if it was minimised, above the other windows, without taking the
// focus from the window that has it.
void showRaised(QWidget* window);

// Puts a window in the middle of another window (its frame), kept on that window's screen.
void centreOver(QWidget* window, const QWidget* over);

}  // namespace quillon
