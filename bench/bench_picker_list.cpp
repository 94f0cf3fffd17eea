// Listing a Mustertexte of 10,000 snippet files in the picker's list (goal: 50 ms or less).
#include <benchmark/benchmark.h>

#include "offscreen_benchmark_main.h"

#include <QFile>
#include <QTemporaryDir>

#include "hotkey/file_list_box.h"

namespace {

constexpr int kFiles = 10000;

void BM_ListTenThousandSnippets(benchmark::State& state) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Mustertexte/");
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i) {
        // Mixed case and a few names that are not listed, as a real folder has them.
        const QString name = i % 100 == 0 ? QStringLiteral("notiz%1.md").arg(i)
                                          : QStringLiteral("%1Brief %2.%3").arg(QChar(u'A' + i % 26)).arg(i).arg(i % 3 ? "txt" : "TXT");
        QFile(folder + name).open(QIODevice::WriteOnly);
    }

    quillon::FileListBox list;
    list.setEntryHeight(15);
    list.setMask(folder + QStringLiteral("*.txt"));
    list.show();
    for (auto _ : state) {
        list.Update();
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["entries"] = list.count();
}
BENCHMARK(BM_ListTenThousandSnippets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv);
}
