#pragma once

#include <functional>

namespace quillon {

// Runs a user's action inside the program's event loop, as a click would arrive, and returns
// true when the action ended the program (the loop left with exit code 0).
bool endsProgram(const std::function<void()>& action);

}  // namespace quillon
