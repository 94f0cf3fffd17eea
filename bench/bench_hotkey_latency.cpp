// From the hotkey press to the picker being mapped, measured like a user sees it: a real
// Ctrl+K (XTest) while a target window is active, until the X server reports the picker mapped.
// Needs a running Quillon with the hotkey Ctrl+K and a target window; bench/hotkey_latency.sh
// sets that up and passes PICKER_WINDOW and TARGET_WINDOW. Goal: median 50 ms or less.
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

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(5);

Window windowFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? static_cast<Window>(std::strtoul(value, nullptr, 0)) : 0;
}

class Desktop {
public:
    Desktop() : display_(XOpenDisplay(nullptr)) {}
    ~Desktop() {
        if (display_)
            XCloseDisplay(display_);
    }
    explicit operator bool() const { return display_ != nullptr; }

    // Waits for an event of `type` on `window`; false when the bound passes first.
    bool waitFor(Window window, int type) {
        const auto deadline = Clock::now() + kBound;
        for (;;) {
            XEvent event;
            if (XCheckTypedWindowEvent(display_, window, type, &event))
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 10)));
            XEventsQueued(display_, QueuedAfterReading);
        }
    }

    void watch(Window window, long mask) { XSelectInput(display_, window, mask); }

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

    bool isMapped(Window window) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state != IsUnmapped;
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
    Display* display_;
};

void BM_HotkeyToPickerMapped(benchmark::State& state) {
    const Window picker = windowFromEnvironment("PICKER_WINDOW");
    const Window target = windowFromEnvironment("TARGET_WINDOW");
    Desktop desktop;
    if (!desktop || !picker || !target) {
        state.SkipWithError("run through bench/hotkey_latency.sh (needs the display, PICKER_WINDOW, TARGET_WINDOW)");
        return;
    }
    desktop.watch(picker, StructureNotifyMask);
    for (auto _ : state) {
        if (desktop.isMapped(picker)) {
            desktop.close(picker);
            if (!desktop.waitFor(picker, UnmapNotify)) {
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
        if (!desktop.waitFor(picker, MapNotify)) {
            state.SkipWithError("the picker was not mapped within 5 s");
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
