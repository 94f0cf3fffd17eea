#pragma once

namespace quillon {

// Creates the six windows, hidden, in their fixed order; each window's reference is set just
// before its creation handler runs, and an exception from that handler is shown in the error
// box while the window still comes into being.
void createWindows();
// Deletes them again (tests start each case from a fresh program).
void destroyWindows();

}  // namespace quillon
