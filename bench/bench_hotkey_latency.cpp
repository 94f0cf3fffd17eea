// From the hotkey press to the picker being mapped, measured like a user sees it: a real
// Ctrl+K (XTest) while a target window is active, until the X server reports the picker mapped.
// Each press comes after the picker was closed, as a user meets it; closing ends the picker's X
// window, so each show maps a new one. Needs a running Quillon with the hotkey Ctrl+K and a
// target window: bench/hotkey_latency.sh sets that up and passes TARGET_WINDOW.
// Goal: median 50 ms or less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "x_desktop.h"

namespace {

using namespace bench;

void BM_HotkeyToPickerMapped(benchmark::State& state) {
    const Window target = windowFromEnvironment("TARGET_WINDOW");
    Desktop desktop;
    if (!desktop || !target) {
        state.SkipWithError("run through bench/hotkey_latency.sh (needs the display and TARGET_WINDOW)");
        return;
    }
    desktop.watchMaps();
    for (auto _ : state) {
        if (const char* failed = desktop.closePickerAndActivate(target)) {
            state.SkipWithError(failed);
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
