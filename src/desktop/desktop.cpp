/*
 * Keeps the one installed desktop in a function-local static; desktop() needs installDesktop
 * first, and installing again destroys the previous one.
 */
#include "desktop/desktop.h"

#include <utility>

namespace quillon {

namespace {
std::unique_ptr<Desktop>& current() {
    static std::unique_ptr<Desktop> installed;
    return installed;
}
}  // namespace

Desktop& desktop() {
    Q_ASSERT(current());
    return *current();
}

void installDesktop(std::unique_ptr<Desktop> desktop) {
    current() = std::move(desktop);
}

}  // namespace quillon
