/*
 * Holds the session shared by the tests and swaps a new desktop in and out around each;
 * registerSession must come first.
 */
#include "x11_fixture.h"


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
    auto owned = std::make_unique<X11Desktop>();
    // Taken before the move empties owned.
    x11_ = owned.get();
    installDesktop(std::move(owned));
}

X11Test::~X11Test() {
    installDesktop(nullptr);
}

}  // namespace quillon::testing
