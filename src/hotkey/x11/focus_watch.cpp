/*
 * Watches the X server for signs that the focus may have moved, falling back to a timed look when
 * watching is impossible. The constructor opens the connection, selects property changes on the
 * root window and, where the window manager supports it, creates a probe window for the round
 * trip. Both waits draw on nextEvent, so they share one event queue: what one takes, the other
 * never sees. If the connection breaks, nextEvent clears watching_ and requestExtents_, which
 * turns later waits into short sleeps and skips the round trip.
 */
#include "hotkey/x11/focus_watch.h"

#include "hotkey/x11/x11_log.h"

#include <QThread>
#include <algorithm>
#include <cstring>
#include <poll.h>

#include "hotkey/x11/xcb.h"

namespace quillon::x11 {

namespace {

// Without a connection of its own: how often the focus is looked at.
constexpr int kLookMs = 5;

std::uint32_t atomNamed(xcb_connection_t* connection, const char* name) {
    // The 0 makes the server create a name it does not know yet, so a result of 0 means the
    // request failed.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : 0;
}

// True when the window manager names the atom in _NET_SUPPORTED.
bool supported(xcb_connection_t* connection, std::uint32_t root, std::uint32_t atom) {
    const std::uint32_t list = atomNamed(connection, "_NET_SUPPORTED");
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, list, XCB_ATOM_ATOM, 0, 4096),
                               nullptr),
        &std::free);
    // A property that is missing comes back with format 0, so a window manager without the list
    // counts as not supporting the atom.
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 240 bytes are 60 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

}  // namespace

FocusWatch::FocusWatch() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) {
        qCWarning(lcX11, "no second connection to the X server for watching the focus: looking every %d ms", kLookMs);
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK,
                                                                             &rootEvents));
    watching_ = error == nullptr;
    std::free(error);
    if (!watching_) {
        qCWarning(lcX11, "the root window's changes cannot be watched: looking at the focus every %d ms", kLookMs);
        return;
    }
    const std::uint32_t request = atomNamed(connection_, "_NET_REQUEST_FRAME_EXTENTS");
    // Leaves requestExtents_ at 0 while watching_ stays true: changes are still watched, only the
    // round trip is left out.
    if (request == 0 || !supported(connection_, root_, request))
        return;
    requestExtents_ = request;
    frameExtents_ = atomNamed(connection_, "_NET_FRAME_EXTENTS");
    probe_ = xcb_generate_id(connection_);
    const std::uint32_t probeEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // An input-only window must have depth 0 and border 0. It is never mapped, and its own
    // property changes are selected so that the answer arrives as an event.
    xcb_create_window(connection_, 0, probe_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &probeEvents);
    xcb_flush(connection_);
}

FocusWatch::~FocusWatch() {
    // Needed even when connecting failed, since xcb hands out an error object then; the server
    // destroys the probe with the connection.
    xcb_disconnect(connection_);
}

void FocusWatch::follow(std::uint32_t window) {
    if (!watching_)
        return;
    const std::uint32_t events = XCB_EVENT_MASK_FOCUS_CHANGE;
    // A window that is gone is found by the caller's next look.
    std::free(xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, window, XCB_CW_EVENT_MASK, &events)));
}

bool FocusWatch::nextEvent(const QDeadlineTimer& deadline, std::uint8_t* type, std::uint32_t* window,
                           std::uint32_t* atom) {
    for (;;) {
        // The queue comes before the poll: xcb may have read events while it waited for a reply,
        // and the socket would not become readable for those.
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            *type = event->response_type & 0x7F;
            *window = 0;
            *atom = 0;
            // The mask above drops the bit that marks sent events, so 156 (128 + 28) is still seen
            // as 28, a property change.
            if (*type == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                *window = change->window;
                *atom = change->atom;
            }
            std::free(event);
            return true;
        }
        if (xcb_connection_has_error(connection_)) {
            qCWarning(lcX11, "the connection that watches the focus broke: looking every %d ms from now on", kLookMs);
            watching_ = false;
            requestExtents_ = 0;
            return false;
        }
        if (deadline.hasExpired())
            return false;
        pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
    }
}

bool FocusWatch::waitForChange(const QDeadlineTimer& deadline) {
    if (deadline.hasExpired())
        return false;
    if (!watching_) {
        // Never sleeps past the deadline: with 2 ms left it waits 2, not 5.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kLookMs, deadline.remainingTime())));
        return true;
    }
    std::uint8_t type = 0;
    std::uint32_t window = 0;
    std::uint32_t atom = 0;
    if (!nextEvent(deadline, &type, &window, &atom))
        return watching_ || !deadline.hasExpired();
    return true;
}

// The window manager answers a _NET_REQUEST_FRAME_EXTENTS for a window it does not manage by
// setting that window's _NET_FRAME_EXTENTS: it handles its requests in order, so by then it has
// handled every one that came before.
bool FocusWatch::windowManagerCaughtUp(const QDeadlineTimer& deadline) {
    if (requestExtents_ == 0)
        return true;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe_;
    message.type = requestExtents_;
    // Sent to the root with the substructure masks, the message reaches the client that redirects
    // there, the window manager.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Polling for events does not send buffered requests, so without this the message could wait
    // here until the deadline.
    xcb_flush(connection_);
    std::uint8_t type = 0;
    std::uint32_t window = 0;
    std::uint32_t atom = 0;
    // Focus events taken here are dropped, so the caller has to look at the focus itself
    // afterwards.
    while (nextEvent(deadline, &type, &window, &atom))
        if (type == XCB_PROPERTY_NOTIFY && window == probe_ && atom == frameExtents_)
            return true;
    // After a timeout requestExtents_ is still set and the result is false; after a broken
    // connection it is 0 and the result is true, as in later calls.
    return requestExtents_ == 0;
}

}  // namespace quillon::x11
