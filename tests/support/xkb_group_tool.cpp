// The keyboard's layout group from a shell, for the end-to-end rings:
//   xkb_group        prints the locked group (0 is the first layout of the list)
//   xkb_group N      locks group N, as the user's group switch does, and returns once the
//                    server has it
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>
// xcb/xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

int main(int argc, char** argv) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "xkb_group: no X display\n");
        return 2;
    }
    xcb_xkb_use_extension_reply_t* xkb =
        xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr);
    const bool supported = xkb && xkb->supported;
    std::free(xkb);
    if (!supported) {
        std::fprintf(stderr, "xkb_group: the X server has no XKB\n");
        return 2;
    }
    if (argc > 1) {
        const int group = std::atoi(argv[1]);
        xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, static_cast<std::uint8_t>(group), 0, 0,
                                 0);
    }
    xcb_xkb_get_state_reply_t* state =
        xcb_xkb_get_state_reply(connection, xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (!state) {
        std::fprintf(stderr, "xkb_group: the X server tells no keyboard state\n");
        return 2;
    }
    if (argc == 1)
        std::printf("%d\n", state->lockedGroup);
    std::free(state);
    xcb_disconnect(connection);
    return 0;
}
