#pragma once

class QString;
class QWidget;

namespace quillon {

// Puts a window in the middle of the screen it will appear on.
void centreOnScreen(QWidget* window);

// Gives a widget the named font at a size in pixels, as the form descriptions give it.
void setPixelFont(QWidget* widget, const QString& family, int pixels);

// Shows a window and brings it to the front; a window that is shown already just comes forward.
void showInFront(QWidget* window);

}  // namespace quillon
