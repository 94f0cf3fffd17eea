// From the click on a snippet to its first character in the target, measured like a user sees
// it: Ctrl+K (XTest) in the target, the picker mapped and Quillon done with the press, then a click (XTest) on its
// first entry, until the first byte shows in the file the target's `cat` writes. Each click
// comes on a freshly opened picker, as a user meets it. Needs a running Quillon with the hotkey
// Ctrl+K, a target window and its file: bench/first_key_xterm.sh sets that up and passes
// TARGET_WINDOW, TARGET_OUT, SNIPPET_BYTES (what one click types) and ENTRY_HEIGHT (of the
// picker's list, as the build has it).
// Goal: median 30 ms or less.
#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "x_desktop.h"

namespace {

using namespace bench;

// The frame of the picker's list.
constexpr int kListTop = 2;

long long sizeOf(const char* path) {
    struct stat about {};
    return stat(path, &about) == 0 ? static_cast<long long>(about.st_size) : -1;
}

// Waits, woken by inotify, until the file holds at least `size` bytes; false when the bound
// passes first.
bool waitForSize(int watch, const char* path, long long size) {
    const auto deadline = Clock::now() + kBound;
    while (sizeOf(path) < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{watch, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            [[maybe_unused]] const ssize_t read_ = read(watch, events, sizeof events);
        }
    }
    return true;
}

void BM_ClickToFirstKey(benchmark::State& state) {
    const Window target = windowFromEnvironment("TARGET_WINDOW");
    const char* out = std::getenv("TARGET_OUT");
    const auto number = [](const char* name) { return std::atoll(std::getenv(name) ? std::getenv(name) : "0"); };
    const long long snippet = number("SNIPPET_BYTES");
    const int entryHeight = static_cast<int>(number("ENTRY_HEIGHT"));
    Desktop desktop;
    if (!desktop || !target || !out || snippet <= 0 || entryHeight <= 0) {
        state.SkipWithError("run through bench/first_key_xterm.sh (needs the display, TARGET_WINDOW, TARGET_OUT, "
                            "SNIPPET_BYTES and ENTRY_HEIGHT)");
        return;
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, out, IN_MODIFY) < 0) {
        state.SkipWithError("the target's file cannot be watched");
        return;
    }
    desktop.watchMaps();
    for (auto _ : state) {
        if (const char* failed = desktop.closePickerAndActivate(target)) {
            state.SkipWithError(failed);
            break;
        }
        desktop.drain();
        desktop.pressCtrlK();
        // Quillon's hotkey is done when its main window has the focus and the picker is raised
        // above it again.
        Window picker = 0;
        const auto hotkeyDone = [&] {
            const Window active = desktop.activeWindow();
            picker = desktop.shownPicker();
            return picker && active && active != target && active != picker && desktop.stackedAbove(picker, active);
        };
        if (!desktop.waitForPickerMap() || !desktop.waitUntil(hotkeyDone)) {
            state.SkipWithError("the picker did not come to the front within 5 s of the hotkey");
            break;
        }
        const auto [x, y] = desktop.onScreen(picker, 80, kListTop + entryHeight / 2);
        desktop.movePointer(x, y);
        const long long before = sizeOf(out);
        desktop.clickLeftButton();
        const auto start = Clock::now();
        if (!waitForSize(watch, out, before + 1)) {
            state.SkipWithError("no character arrived within 5 s of the click");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // The whole snippet, before the next round opens the picker again.
        if (!waitForSize(watch, out, before + snippet)) {
            state.SkipWithError("the snippet did not arrive whole");
            break;
        }
    }
    close(watch);
}
BENCHMARK(BM_ClickToFirstKey)
    ->Iterations(1)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
