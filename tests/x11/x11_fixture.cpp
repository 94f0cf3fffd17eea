#include "x11_fixture.h"

#include "hotkey/x11/x11_desktop.h"

namespace quillon::testing {

namespace {
XSession* current = nullptr;
}

XSession& session() {
    return *current;
}

void registerSession(XSession* s) {
    current = s;
}

X11Test::X11Test() {
    session().setLayout(QStringLiteral("us"));
    installDesktop(std::make_unique<X11Desktop>());
}

X11Test::~X11Test() {
    installDesktop(nullptr);
}

}  // namespace quillon::testing
