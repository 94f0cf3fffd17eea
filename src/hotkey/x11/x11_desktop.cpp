#include "hotkey/x11/x11_desktop.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "desktop/atom_table.h"
#include "desktop/typing_events.h"
#include "hotkey/x11/hotkey_grabs.h"
#include "hotkey/x11/keymap.h"
#include "hotkey/x11/typing_gate.h"
#include "hotkey/x11/typist.h"
#include "hotkey/x11/window_control.h"
#include "hotkey/x11/x11_log.h"

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include "hotkey/x11/xcb.h"
#include <xkbcommon/xkbcommon-x11.h>

namespace quillon {

using namespace x11;

namespace {

// Characters per batch: few enough that the look before each comes soon after a click or a key
// of the user's (an xterm takes them in 4 ms), enough that the looks and the turns of the other
// programs cost little (two round trips a batch: about 2 % of the time to type into an xterm).
constexpr std::size_t kBatchCharacters = 256;
// How long a text waits for the user to let go of the keys held, as it does for Shift, Ctrl and Alt
// before its first key, and how often it looks meanwhile.
constexpr int kHeldKeysTimeoutMs = 1000;
constexpr int kPollMs = 10;

xcb_window_t rootWindow(xcb_connection_t* connection) {
    // The screen Qt connected to is the one named by DISPLAY (":0.1" is screen 1).
    int screenNumber = 0;
    const QByteArray display = qgetenv("DISPLAY");
    // A dot counts only after the last colon: ":0.1" gives screen 1, while in "a.b:0" the dot
    // belongs to the host name and the screen stays 0.
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screenNumber = display.mid(dot + 1).toInt();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Stops on the last screen, so a number that is too large still leaves the iterator on valid
    // data.
    for (int i = 0; i < screenNumber && it.rem > 1; ++i)
        xcb_screen_next(&it);
    return it.data->root;
}

}  // namespace

struct X11Desktop::Impl : QAbstractNativeEventFilter {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::int32_t deviceId = -1;
    std::uint8_t xkbEventBase = 0;
    std::unique_ptr<Keymap> keymap;
    bool keymapStale = false;
    std::unique_ptr<HotKeyGrabs> grabs;
    std::unique_ptr<WindowControl> windows;
    std::unique_ptr<Typist> typist;
    std::unique_ptr<TypingGate> gate;
    StopRequest stop;
    std::size_t batchRoom = 0;  // characters the open batch takes still
    bool typing = false;
    AtomTable atoms;
    QTimer refreshTimer;

    Impl() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection = x11->connection();
        root = rootWindow(connection);
        std::uint16_t major = 0;
        std::uint16_t minor = 0;
        std::uint8_t errorBase = 0;
        if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &xkbEventBase,
                                         &errorBase))
            qCWarning(lcX11, "the X server offers no XKB %d.%d (it has %u.%u): keyboard layout changes go unnoticed "
                             "and typing may use a stale keymap",
                      XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION, major, minor);
        deviceId = xkb_x11_get_core_keyboard_device_id(connection);
        if (deviceId == -1)
            qCWarning(lcX11, "the X server names no core keyboard: no key can be typed or grabbed");
        watchKeyboard();

        keymap = Keymap::load(connection, deviceId, {});
        grabs = std::make_unique<HotKeyGrabs>(connection, root);
        windows = std::make_unique<WindowControl>(connection, root, x11->display());
        typist = std::make_unique<Typist>(connection, deviceId);
        gate = std::make_unique<TypingGate>(connection);

        // Several notifications come for one change of layout: follow them once.
        refreshTimer.setSingleShot(true);
        refreshTimer.setInterval(0);
        QObject::connect(&refreshTimer, &QTimer::timeout, [this] {
            if (!typing)
                refresh();
        });
        qGuiApp->installNativeEventFilter(this);
    }

    ~Impl() override {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
        gate.reset();
        typist.reset();
        grabs.reset();
    }

    // Adds what this layer needs to the keyboard events Qt already asks for on the connection.
    void watchKeyboard() {
        const auto device = static_cast<xcb_xkb_device_spec_t>(deviceId);
        // These two kinds are selected in full, but state notices only for the layout group, so
        // that this selection does not ask for every press of Shift or Ctrl.
        const std::uint16_t whole = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        xcb_xkb_select_events_details_t details{};
        details.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
        details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
        xcb_xkb_select_events_aux(connection, device, whole | XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, whole, 0xFF, 0xFF,
                                  &details);
        // A held hotkey repeats as presses without releases in between.
        std::free(xcb_xkb_per_client_flags_reply(
            connection,
            xcb_xkb_per_client_flags(connection, device, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr));
    }

    // A text is typed on the keymap it began with: the notices that come while it is typed are
    // of its own group switches and spare key codes, or of a change that it follows afterwards.
    const Keymap& currentKeymap() {
        if (keymapStale && !typing)
            refresh();
        return *keymap;
    }

    // Stopping the timer saves a second reload when a caller got here first. The typist forgets
    // replaced codes before its borrowed keycodes are read for the load, and the grabs come last
    // because they follow the new keymap.
    void refresh() {
        refreshTimer.stop();
        keymapStale = false;
        typist->forgetReplacedCodes();
        keymap = Keymap::load(connection, deviceId, typist->borrowedKeycodes());
        grabs->follow(*keymap);
    }

    // The flag covers calls that come before the timer fires; the timer makes the grabs follow
    // even if nobody asks for a key.
    void keyboardChanged() {
        keymapStale = true;
        refreshTimer.start();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client: 0x82 becomes 2, a key press.
        const std::uint8_t type = event->response_type & 0x7F;
        // True keeps the event from Qt. The events handled below return false, since Qt needs them
        // too.
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
            return grabs->handleKeyEvent(event);
        if (type == XCB_MAPPING_NOTIFY) {
            // A new order of the mouse buttons leaves the keys as they are.
            if (reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request != XCB_MAPPING_POINTER)
                keyboardChanged();
        } else if (xkbEventBase && type == xkbEventBase) {
            // Every XKB event has its own kind in the second byte.
            switch (event->pad0) {
            case XCB_XKB_NEW_KEYBOARD_NOTIFY:
            case XCB_XKB_MAP_NOTIFY:
                keyboardChanged();
                break;
            case XCB_XKB_STATE_NOTIFY:
                // State notices selected by others on this connection arrive here too, so the
                // changed parts are checked again.
                if (reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event)->changed &
                    XCB_XKB_STATE_PART_GROUP_STATE)
                    keyboardChanged();
                break;
            default:
                break;
            }
        }
        return false;
    }
};

X11Desktop::X11Desktop() : impl_(std::make_unique<Impl>()) {}

X11Desktop::~X11Desktop() = default;

quint16 X11Desktop::hotKeyId(const QString& name) {
    return impl_->atoms.add(name);
}

bool X11Desktop::registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) {
    return impl_->grabs->add(window, id, modifiers, virtualKey, impl_->currentKeymap());
}

std::optional<WindowHandle> X11Desktop::windowInFront() {
    // No window arrives as the value 0, not as an empty optional.
    return impl_->windows->activeWindow();
}

std::optional<QString> X11Desktop::titleOf(WindowHandle window) {
    return impl_->windows->title(static_cast<std::uint32_t>(window));
}

// As a pager would: the window manager is asked to activate the window, then it gets the input
// focus, and the call returns once it has settled there.
bool X11Desktop::bringToFront(WindowHandle window) {
    impl_->windows->requestActivation(static_cast<std::uint32_t>(window));
    impl_->windows->focusAndSettle(static_cast<std::uint32_t>(window));
    // Neither call reports a result, so true does not tell that the window has the focus.
    return true;
}

std::optional<bool> X11Desktop::stillExists(WindowHandle window) {
    return impl_->windows->exists(static_cast<std::uint32_t>(window));
}

WindowHandle X11Desktop::handleOf(QWidget* window) {
    // winId() creates the native window if the widget has none yet.
    return window ? static_cast<WindowHandle>(window->winId()) : 0;
}

void X11Desktop::typeText(const QString& text) {
    const auto typing = impl_->stop.begin();
    TypeText(text, *this);
}

bool X11Desktop::stopTyping() {
    if (!impl_->stop.ask())
        return false;
    qCInfo(lcX11, "the user stops the text");
    return true;
}

std::optional<KeyStroke> X11Desktop::keyFor(char16_t c) {
    const Keymap& keymap = impl_->currentKeymap();
    const auto place = keymap.find(c);
    if (!place)
        return std::nullopt;
    const std::uint8_t vk = keymap.vkOf(place->keycode);
    // A character may be on the keymap while its keycode has no virtual key; sendKey() could not
    // name that key, so the answer is empty as well.
    if (vk == 0)
        return std::nullopt;
    return KeyStroke{vk, place->shiftBits};
}

void X11Desktop::sendKey(quint8 virtualKey, bool up) {
    impl_->typist->key(impl_->currentKeymap(), virtualKey, up);
}

void X11Desktop::beginTyping(const QString& text) {
    // The notice of a layout switched just before may still be on its way: a text is always
    // typed on the keymap the server has now (reading it takes about a millisecond).
    impl_->refresh();
    impl_->typist->begin(*impl_->keymap, text);
    impl_->gate->follow(impl_->windows->activeWindow());
    impl_->batchRoom = 0;
    impl_->typing = true;
}

void X11Desktop::endTyping() {
    impl_->gate->close();
    impl_->typist->end();
    impl_->typing = false;
    if (impl_->keymapStale)
        impl_->refreshTimer.start();
}

TypingHalt X11Desktop::mayGoOn(char32_t next) {
    Impl& d = *impl_;
    if (d.batchRoom > 0 && !d.typist->needsRowsFor(d.currentKeymap(), next)) {
        --d.batchRoom;
        return TypingHalt::None;
    }
    d.gate->close();
    std::optional<QDeadlineTimer> heldFor;
    for (;;) {
        takeEventsWhileTyping();
        if (d.stop.asked())
            return TypingHalt::StopAsked;
        d.typist->prepareFor(d.currentKeymap(), next);
        const TypingGate::Look look = d.gate->open();
        if (!look.focusStays) {
            qCWarning(lcX11, "the target window no longer has the input focus: the rest of the text is not typed");
            return TypingHalt::TargetLeftFront;
        }
        if (look.held.empty())
            break;
        // Keys the user holds would change the text's (Ctrl and a letter make a control character):
        // the text waits, taking events, for the hotkey or for the keys to be let go.
        if (!heldFor) {
            qCInfo(lcX11, "the user holds %zu keys: the text waits", look.held.size());
            heldFor = QDeadlineTimer(kHeldKeysTimeoutMs);
        } else if (heldFor->hasExpired()) {
            qCInfo(lcX11, "%zu keys were still held after %d ms: released for the typing", look.held.size(),
                   kHeldKeysTimeoutMs);
            d.typist->letGo(look.held);
            heldFor.reset();
            continue;
        }
        QThread::msleep(kPollMs);
    }
    d.batchRoom = kBatchCharacters - 1;
    return TypingHalt::None;
}

// Takes a whole code point, unlike keyFor() with its single UTF-16 unit: U+1F600 is two units and
// fits only here.
void X11Desktop::typeCharacterWithoutKey(char32_t c) {
    impl_->typist->character(impl_->currentKeymap(), c);
}

}  // namespace quillon
