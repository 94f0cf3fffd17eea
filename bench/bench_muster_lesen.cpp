// muster_lesen on 10 MB snippet files: one long line, and lines of 40 characters with CR LF.
// Each shape is written in Windows-1252 and in UTF-8 and read where the system's code page is
// UTF-8 (Linux) and where it is Windows-1252 (Windows); the rate (bytes_per_second, wall-clock
// time) is printed per benchmark.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

#include "data/code_page.h"
#include "data/snippet_file.h"

namespace {

using quillon::CodePage;

constexpr qsizetype kFileBytes = 10 * 1024 * 1024;
// 40 characters of ordinary German text with umlauts.
const QString kLine = QStringLiteral("Grüße aus Köln, die Änderung ist fertig.");

enum Shape { OneLongLine, FortyCharacterLines };

const CodePage& codePage(int index) {
    static const CodePage windows1252("WINDOWS-1252");
    static const CodePage utf8("UTF-8");
    return index == 0 ? windows1252 : utf8;
}

// Writes the file for a shape and code page once and returns its path.
QString snippetFile(Shape shape, int page) {
    static QTemporaryDir folder;
    static std::map<std::pair<int, int>, QString> made;
    const auto key = std::make_pair(static_cast<int>(shape), page);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    const QByteArray unit = codePage(page).fromUnicode(shape == OneLongLine ? kLine : kLine + QStringLiteral("\r\n"));
    QByteArray bytes;
    bytes.reserve(kFileBytes + unit.size());
    while (bytes.size() + unit.size() <= kFileBytes)
        bytes += unit;
    const QString path = folder.filePath(QStringLiteral("snippet-%1-%2.txt").arg(shape).arg(page));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("benchmark file not written");
    return made[key] = path;
}

void BM_MusterLesen(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const int page = static_cast<int>(state.range(1));
    const CodePage& system = codePage(static_cast<int>(state.range(2)));
    const QString path = snippetFile(shape, page);
    const qint64 size = QFile(path).size();
    qsizetype characters = 0;
    for (auto _ : state) {
        const QString text = quillon::muster_lesen(path, system);
        characters = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    if (characters == 0)
        state.SkipWithError("nothing read");
    state.SetBytesProcessed(state.iterations() * size);
    state.SetLabel(QStringLiteral("%1, %2 file, system %3")
                       .arg(shape == OneLongLine ? QStringLiteral("one long line") : QStringLiteral("40-character lines"),
                            QString::fromLatin1(codePage(page).name()), QString::fromLatin1(system.name()))
                       .toStdString());
}

}  // namespace

BENCHMARK(BM_MusterLesen)
    ->ArgsProduct({{OneLongLine, FortyCharacterLines}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
