#include "hotkey/x11/window_control.h"

#include "hotkey/x11/focus_watch.h"
#include "hotkey/x11/x11_log.h"

#include <QDeadlineTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "hotkey/x11/xcb.h"

namespace quillon::x11 {

namespace {

constexpr int kSettleTimeoutMs = 500;

}  // namespace

WindowControl::WindowControl(xcb_connection_t* connection, std::uint32_t root, void* xlibDisplay)
    : connection_(connection), root_(root), display_(xlibDisplay), focusWatch_(std::make_unique<FocusWatch>()) {
    const char* names[] = {"_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE", "COMPOUND_TEXT"};
    std::uint32_t* atoms[] = {&netActiveWindow_, &netWmName_, &utf8String_, &wmState_, &compoundText_};
    xcb_intern_atom_cookie_t cookies[5];
    for (int i = 0; i < 5; ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    for (int i = 0; i < 5; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr), &std::free);
        *atoms[i] = reply ? reply->atom : 0;
    }
}

WindowControl::~WindowControl() = default;

// The server answers with an error for an unknown window, which arrives here as a null reply. The
// viewable flag is then set to false, so callers never read a stale value.
bool WindowControl::exists(std::uint32_t window, bool* viewable) {
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr),
        &std::free);
    if (viewable)
        *viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    return reply != nullptr;
}

// Asks for zero bytes of the property, since its type alone tells: a property that is not set
// comes back with type None.
bool WindowControl::hasWmState(std::uint32_t window) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, wmState_, XCB_ATOM_ANY, 0, 0),
                               nullptr),
        &std::free);
    return reply && reply->type != XCB_NONE;
}

// Gives 0 both for the root window, which has no parent, and for a failed query, so loops that
// climb the tree end in either case.
std::uint32_t WindowControl::parentOf(std::uint32_t window) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr),
                                       &std::free);
    return tree ? tree->parent : 0;
}

// The client window inside a frame: the first window below that carries WM_STATE.
std::uint32_t WindowControl::clientBelow(std::uint32_t window, int depth) {
    if (hasWmState(window))
        return window;
    if (depth == 0)
        return 0;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr),
                                       &std::free);
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The server lists children from bottom to top in stacking order, so going backwards finds the
    // topmost client first.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        if (const std::uint32_t client = clientBelow(children[i], depth - 1))
            return client;
    return 0;
}

// Tells two cases of 0 apart: with supported true the window manager says that no window is
// active, with supported false it does not publish the property and the caller has to look at the
// focus instead.
std::uint32_t WindowControl::rawActiveWindow(bool* supported) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, netActiveWindow_, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    *supported = reply && reply->type == XCB_ATOM_WINDOW;
    if (!*supported || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

std::uint32_t WindowControl::focusWindow() {
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), &std::free);
    // PointerRoot is a special value, not a window id, and must not reach the window queries.
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return reply->focus;
}

// Toolkits often give the focus to a child of the client window, so this climbs from the focused
// window towards the root and accepts the window anywhere on that path.
bool WindowControl::focusWithin(std::uint32_t window) {
    for (std::uint32_t w = focusWindow(); w != 0 && w != root_; w = parentOf(w))
        if (w == window)
            return true;
    return false;
}

std::uint32_t WindowControl::activeWindow() {
    bool supported = false;
    std::uint32_t window = rawActiveWindow(&supported);
    if (!supported)
        window = focusWindow();
    // The property can still name a window that has just closed.
    if (window == 0 || window == root_ || !exists(window, nullptr))
        return 0;
    if (hasWmState(window))
        return window;
    // A frame or a child of the client: find the client it belongs to. Windows of the window
    // manager itself carry no WM_STATE anywhere and give 0.
    std::uint32_t top = window;
    // Ends with top just below the root. For a frame F around client C with the focus on F, the
    // loop body does not run, top stays F, and the search downwards returns C.
    for (std::uint32_t parent = parentOf(top); parent != 0 && parent != root_; parent = parentOf(top)) {
        if (hasWmState(parent))
            return parent;
        top = parent;
    }
    // Depth 3 checks top itself and three levels below it, which bounds the number of round trips.
    return clientBelow(top, 3);
}

QString WindowControl::title(std::uint32_t window) {
    if (window == 0)
        return {};
    // The length counts 4-byte units, so at most 16384 bytes are read, far more than the final cut
    // leaves.
    const auto read = [&](std::uint32_t property) {
        return Reply<xcb_get_property_reply_t>(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, property, XCB_ATOM_ANY, 0, 4096), nullptr),
            &std::free);
    };
    QString text;
    const auto netName = read(netWmName_);
    // An empty _NET_WM_NAME of the right type counts as the title. WM_NAME is read only if this
    // property is missing or has another type or format.
    if (netName && netName->type == utf8String_ && netName->format == 8) {
        text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(netName.get())),
                                 xcb_get_property_value_length(netName.get()));
    } else if (const auto name = read(XCB_ATOM_WM_NAME); name && name->format == 8 && name->type != XCB_NONE) {
        const char* bytes = static_cast<const char*>(xcb_get_property_value(name.get()));
        const int length = xcb_get_property_value_length(name.get());
        if (name->type == XCB_ATOM_STRING) {
            text = QString::fromLatin1(bytes, length);
        } else if (name->type == utf8String_) {
            text = QString::fromUtf8(bytes, length);
        } else if (name->type == compoundText_ && display_) {
            // Compound text needs Xlib's converter.
            std::string value(bytes, static_cast<std::size_t>(length));
            // The property needs writable bytes, hence the copy in value, which has to outlive the
            // conversion.
            XTextProperty property{reinterpret_cast<unsigned char*>(value.data()), static_cast<Atom>(compoundText_), 8,
                                   static_cast<unsigned long>(length)};
            char** list = nullptr;
            int count = 0;
            // A positive result is the number of characters that could not be converted. The list
            // is still usable then, so only negative results are refused.
            if (Xutf8TextPropertyToTextList(static_cast<Display*>(display_), &property, &list, &count) >= 0 && list) {
                for (int i = 0; i < count; ++i)
                    text += QString::fromUtf8(list[i]);
                XFreeStringList(list);
            }
        }
    }
    // Cut at 254 code units, never between the halves of a surrogate pair.
    if (text.size() > 254)
        text.truncate(text[253].isHighSurrogate() ? 253 : 254);
    return text;
}

// Returns as soon as the message is sent, without knowing whether the window manager acted on it.
void WindowControl::requestActivation(std::uint32_t window) {
    if (window == 0 || !exists(window, nullptr))
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = netActiveWindow_;
    message.data.data32[0] = 2;  // the request comes from a pager: the window manager obeys it
    message.data.data32[1] = XCB_CURRENT_TIME;
    bool supported = false;
    // The third field names the window that is active now, or 0 if there is none.
    message.data.data32[2] = rawActiveWindow(&supported);
    // The message names the target window but goes to the root with these masks, because the
    // window manager listens there.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // No reply is awaited, so without the flush the message could stay in the output buffer.
    xcb_flush(connection_);
}

// The window manager's last word on an activation is _NET_ACTIVE_WINDOW, which it sets once the
// window has the focus. What it still had to handle then (a window of ours shown just before) may
// move the focus once more, so the wait ends only when the window is active with the focus inside
// it after the window manager has caught up. Every change wakes the wait at once.
void WindowControl::focusAndSettle(std::uint32_t window) {
    if (window == 0)
        return;
    focusWatch_->follow(window);
    const QDeadlineTimer deadline(kSettleTimeoutMs);
    const auto settled = [&](bool* viewable, bool* focused) {
        if (!exists(window, viewable))
            return false;
        bool supported = false;
        const bool active = rawActiveWindow(&supported) == window || !supported;
        *focused = focusWithin(window);
        return active && *focused;
    };
    for (;;) {
        bool viewable = false;
        bool focused = false;
        if (settled(&viewable, &focused)) {
            if (!focusWatch_->windowManagerCaughtUp(deadline))
                break;
            if (settled(&viewable, &focused))
                return;
            continue;
        }
        if (!exists(window, nullptr))
            return;
        // The window manager usually does this itself; a window it has not mapped yet cannot take
        // the focus, and the error for it is no news.
        if (viewable && !focused)
            std::free(xcb_request_check(
                connection_, xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME)));
        if (!focusWatch_->waitForChange(deadline))
            break;
    }
    qCWarning(lcX11, "window 0x%x did not get the input focus within the wait: keys sent next may reach "
                     "another window",
              window);
}

}  // namespace quillon::x11
