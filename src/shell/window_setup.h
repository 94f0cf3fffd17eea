#pragma once

class QWidget;

namespace quillon {

// Puts a window in the middle of the screen it will appear on.
void centreOnScreen(QWidget* window);

}  // namespace quillon
