// From the hotkey press to the picker being mapped, measured like a user sees it: a real
// Ctrl+K (XTest) while a target window is active, until the X server reports the picker mapped.
// Each press comes after the picker was closed, as a user meets it; closing ends the picker's X
// window, so each show maps a new one. Needs a running Quillon with the hotkey Ctrl+K and a
// target window: bench/hotkey_latency.sh sets that up and passes TARGET_WINDOW.
// Goal: median 50 ms or less.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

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

    // Asks the window manager to activate `window` and waits until it is the active window.
    bool activate(Window window) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = 2;
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &message);
        XFlush(display_);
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
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &message);
        XFlush(display_);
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

void BM_HotkeyToPickerMapped(benchmark::State& state) {
    const Window target = windowFromEnvironment("TARGET_WINDOW");
    Desktop desktop;
    if (!desktop || !target) {
        state.SkipWithError("run through bench/hotkey_latency.sh (needs the display and TARGET_WINDOW)");
        return;
    }
    desktop.watchMaps();
    for (auto _ : state) {
        if (const Window shown = desktop.shownPicker()) {
            desktop.close(shown);
            if (!desktop.waitUntil([&] { return desktop.shownPicker() == 0; })) {
                state.SkipWithError("the picker did not close");
                return;
            }
        }
        if (!desktop.activate(target)) {
            state.SkipWithError("the target window could not be activated");
            return;
        }
        desktop.drain();
        const auto start = Clock::now();
        desktop.pressCtrlK();
        if (!desktop.waitForPickerMap()) {
            state.SkipWithError("the picker was not mapped within 5 s of the hotkey");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_HotkeyToPickerMapped)
    ->Iterations(1)
    ->Repetitions(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
