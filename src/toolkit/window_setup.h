#pragma once

class QFont;
class QString;
class QWidget;

namespace quillon {

// Puts a window in the middle of the screen it will appear on.
void centreOnScreen(QWidget* window);

// The font a form description names (a Windows face and a character height in pixels). Where
// that face is missing, a face of about the same widths stands in, so that texts still fit the
// room the forms give them: Liberation Sans (the widths of Arial and Microsoft Sans Serif) for
// the sans-serif faces, DejaVu Serif for Book Antiqua.
QFont formFont(const QString& family, int pixels);
// Gives a widget that font.
void setPixelFont(QWidget* widget, const QString& family, int pixels);

// A label or check box placed at a fixed position whose text needs more room than the form
// gives it grows to the right, up to a small margin before its parent's edge; a label whose text
// is still too wide then breaks it into lines and grows downwards, so that its text is not cut.
void growToText(QWidget* widget);

// Shows a window, restored if it was minimised, and brings it to the front; a window that is
// shown already just comes forward.
void showInFront(QWidget* window);

// Shows a window, restored if it was minimised, above the other windows, without taking the
// focus from the window that has it.
void showRaised(QWidget* window);

// Puts a window in the middle of another window (its frame), kept on that window's screen.
void centreOver(QWidget* window, const QWidget* over);

}  // namespace quillon
