#include "hotkey/x11/typing_gate.h"

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include "hotkey/x11/xcb.h"

namespace quillon::x11 {

namespace {

// A program's focus window lies a few levels inside its top-level window at most.
constexpr int kWindowLevels = 8;

std::uint32_t inputFocus(xcb_connection_t* connection) {
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    return reply ? reply->focus : XCB_NONE;
}

}  // namespace

TypingGate::TypingGate(xcb_connection_t* connection) : connection_(connection) {}

TypingGate::~TypingGate() {
    close();
}

void TypingGate::follow(std::uint32_t target) {
    target_ = target;
    focus_ = inputFocus(connection_);
}

bool TypingGate::within(std::uint32_t window, std::uint32_t ancestor) {
    for (int level = 0; level < kWindowLevels && window > XCB_INPUT_FOCUS_POINTER_ROOT; ++level) {
        if (window == ancestor)
            return true;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr),
                                           &std::free);
        if (!tree || tree->parent == XCB_NONE)
            return false;
        window = tree->parent;
    }
    return false;
}

TypingGate::Look TypingGate::open() {
    xcb_grab_server(connection_);
    const auto focusCookie = xcb_get_input_focus(connection_);
    const auto keysCookie = xcb_query_keymap(connection_);
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(connection_, focusCookie, nullptr), &std::free);
    Reply<xcb_query_keymap_reply_t> keys(xcb_query_keymap_reply(connection_, keysCookie, nullptr), &std::free);

    Look look;
    // The program may move its focus among its own windows; the target's frame or another
    // program's window is elsewhere.
    const std::uint32_t now = focus ? focus->focus : XCB_NONE;
    look.focusStays = focus && (now == focus_ || (target_ != 0 && within(now, target_)));
    if (look.focusStays)
        focus_ = now;
    for (int kc = 0; keys && kc < 256; ++kc)
        if (keys->keys[kc / 8] & (1u << (kc % 8)))
            look.held.push_back(static_cast<std::uint8_t>(kc));
    open_ = look.focusStays && look.held.empty();
    if (!open_) {
        xcb_ungrab_server(connection_);
        xcb_flush(connection_);
    }
    return look;
}

// The server keeps handling a client's requests while it has more of them: the next batch's grab
// would follow at once, and the window manager would not get to move the focus for seconds. Once
// the answer to a question after the keys is here, the server has run out of our requests and
// turns to the other programs' before it takes our next.
void TypingGate::close() {
    if (!open_)
        return;
    open_ = false;
    xcb_ungrab_server(connection_);
    inputFocus(connection_);
}

}  // namespace quillon::x11
