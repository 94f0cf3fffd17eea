// The desktop as the X11 benchmarks play the user on it: a real Xvfb + openbox with the real
// Quillon; keys and clicks through XTest, windows found by their titles (EWMH).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

namespace bench {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(5);

Window windowFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? static_cast<Window>(std::strtoul(value, nullptr, 0)) : 0;
}

class Desktop {
public:
    Desktop() : display_(XOpenDisplay(nullptr)) {
        // Windows come and go while they are looked at; a vanished one is simply not the picker.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Desktop() {
        if (display_)
            XCloseDisplay(display_);
    }
    explicit operator bool() const { return display_ != nullptr; }

    // Waits until the window manager maps the frame that holds the picker; false when the bound
    // passes first.
    bool waitForPickerMap() {
        const auto deadline = Clock::now() + kBound;
        for (;;) {
            XEvent event;
            if (XCheckTypedWindowEvent(display_, DefaultRootWindow(display_), MapNotify, &event) &&
                findPicker(event.xmap.window, 1) != 0)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 10)));
            XEventsQueued(display_, QueuedAfterReading);
        }
    }

    // Every top-level window (the window manager's frames) that is mapped from now on.
    void watchMaps() { XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask); }

    // Forgets the events that came so far.
    void drain() {
        XSync(display_, True);
    }

    Window activeWindow() {
        const Atom property = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        Window result = 0;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), property, 0, 1, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            result = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return result;
    }

    // True when the window manager stacks client `upper` above client `lower`.
    bool stackedAbove(Window upper, Window lower) {
        const Atom property = XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        int upperAt = -1, lowerAt = -1;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), property, 0, 1024, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* windows = reinterpret_cast<const Window*>(data);  // bottom to top
            for (unsigned long i = 0; i < count; ++i) {
                if (windows[i] == upper)
                    upperAt = static_cast<int>(i);
                if (windows[i] == lower)
                    lowerAt = static_cast<int>(i);
            }
        }
        if (data)
            XFree(data);
        return upperAt > lowerAt && lowerAt >= 0;
    }

    // Asks the window manager to activate `window` and waits until it is the active window.
    bool activate(Window window) {
        // Source 2: a pager, which the window manager obeys at once.
        sendClientMessage(DefaultRootWindow(display_), window, "_NET_ACTIVE_WINDOW", 2,
                          SubstructureRedirectMask | SubstructureNotifyMask);
        const auto deadline = Clock::now() + kBound;
        while (activeWindow() != window) {
            if (Clock::now() > deadline)
                return false;
            poll(nullptr, 0, 5);
        }
        return true;
    }

    // Closes a window the way its close box does (Quillon's picker then hides).
    void close(Window window) {
        sendClientMessage(window, window, "WM_PROTOCOLS",
                          static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)), NoEventMask);
    }

    // As before each hotkey press of a user: the picker closed, the target window active. Returns
    // what failed, or nullptr.
    const char* closePickerAndActivate(Window target) {
        if (const Window shown = shownPicker()) {
            close(shown);
            if (!waitUntil([&] { return shownPicker() == 0; }))
                return "the picker did not close";
        }
        if (!activate(target))
            return "the target window could not be activated";
        return nullptr;
    }

    // The picker's window while it is on the screen, else 0.
    Window shownPicker() { return findPicker(DefaultRootWindow(display_), 0); }

    // Waits until `condition` holds, polling; false when the bound passes first.
    template <typename Condition>
    bool waitUntil(Condition condition) {
        const auto deadline = Clock::now() + kBound;
        while (!condition()) {
            if (Clock::now() > deadline)
                return false;
            poll(nullptr, 0, 5);
        }
        return true;
    }

    // The point (x, y) of `window` on the screen.
    std::pair<int, int> onScreen(Window window, int x, int y) {
        Window child;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        return {rootX, rootY};
    }

    void movePointer(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
    }

    void clickLeftButton() {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    }

    void pressCtrlK() {
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode k = XKeysymToKeycode(display_, XK_k);
        XTestFakeKeyEvent(display_, control, True, CurrentTime);
        XTestFakeKeyEvent(display_, k, True, CurrentTime);
        XTestFakeKeyEvent(display_, k, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, False, CurrentTime);
        XFlush(display_);
    }

private:
    // A client message of type `type` about `about`, with `first` as its first value, sent to
    // `to` (the root window for the window manager, the window itself for its own protocols).
    void sendClientMessage(Window to, Window about, const char* type, long first, long mask) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = about;
        message.xclient.message_type = XInternAtom(display_, type, False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = first;
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, to, False, mask, &message);
        XFlush(display_);
    }

    Window findPicker(Window window, int depth) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            (depth > 0 && attributes.map_state != IsViewable))
            return 0;
        if (depth > 0 && title(window).rfind("Texte erstellen", 0) == 0)
            return window;
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (depth < 3 && XQueryTree(display_, window, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i)
                found = findPicker(children[i], depth + 1);
        }
        if (children)
            XFree(children);
        return found;
    }

    std::string title(Window window) {
        const Atom property = XInternAtom(display_, "_NET_WM_NAME", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string result;
        if (XGetWindowProperty(display_, window, property, 0, 256, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data)
            result.assign(reinterpret_cast<char*>(data), count);
        if (data)
            XFree(data);
        return result;
    }

    Display* display_;
};

}  // namespace bench
