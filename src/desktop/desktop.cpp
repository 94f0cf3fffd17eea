#include "desktop/desktop_services.h"

#include <utility>

namespace quillon {

namespace {
std::unique_ptr<DesktopServices>& current() {
    static std::unique_ptr<DesktopServices> services;
    return services;
}
}  // namespace

DesktopServices& desktop() {
    Q_ASSERT(current());
    return *current();
}

void installDesktop(std::unique_ptr<DesktopServices> services) {
    current() = std::move(services);
}

}  // namespace quillon
