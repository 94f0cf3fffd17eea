#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "desktop/watched_log_lines.h"

namespace quillon {
namespace {

struct WatchedLine {
    const char* constant;
    const char* phrase;
};

#define QUILLON_WATCHED_ENTRY(name, phrase) {"k" #name, phrase},
const WatchedLine kLines[] = {QUILLON_WATCHED_LOG_LINES(QUILLON_WATCHED_ENTRY)};
#undef QUILLON_WATCHED_ENTRY

const QString kRoot = QStringLiteral(QUILLON_SOURCE_DIR);
const QString kHeader = QStringLiteral("src/desktop/watched_log_lines.h");

struct SourceFile {
    QString path;  // from the root of the sources
    QString text;
};

// The files under FOLDER whose names match one of PATTERNS, comments left out where STRIP is set.
std::vector<SourceFile> filesUnder(const QString& folder, const QStringList& patterns, bool strip) {
    static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    std::vector<SourceFile> files;
    QDirIterator it(kRoot + QLatin1Char('/') + folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        QString text = QString::fromUtf8(file.readAll());
        if (strip)
            text.remove(comment);
        files.push_back({QDir(kRoot).relativeFilePath(file.fileName()), text});
    }
    return files;
}

int lineOf(const QString& text, qsizetype offset) {
    return static_cast<int>(QStringView(text).left(offset).count(QLatin1Char('\n'))) + 1;
}

// Each phrase is logged: some code of the program uses its constant. The places are listed, so
// that a change there can be told to touch a line the rings wait for.
TEST(WatchedLogLines, EachIsWrittenByTheProgram) {
    const auto sources = filesUnder(QStringLiteral("src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, true);
    ASSERT_FALSE(sources.empty());
    for (const WatchedLine& line : kLines) {
        const QRegularExpression use(QStringLiteral(R"(\bwatched::%1\b)").arg(QLatin1String(line.constant)));
        QStringList places;
        for (const SourceFile& source : sources) {
            if (source.path == kHeader)
                continue;
            for (const auto& match : use.globalMatch(source.text))
                places << QStringLiteral("%1:%2").arg(source.path).arg(lineOf(source.text, match.capturedStart()));
        }
        EXPECT_FALSE(places.isEmpty()) << "watched::" << line.constant << " (\"" << line.phrase
                                       << "\") is logged nowhere: a script waits for a line that never comes";
        std::printf("watched::%s: %s\n", line.constant, qPrintable(places.join(QStringLiteral(", "))));
    }
}

// A phrase spelled out anywhere else, in the program or in a script, would no longer follow the
// constant when it is reworded.
TEST(WatchedLogLines, NoneIsSpelledOutElsewhere) {
    std::vector<SourceFile> files = filesUnder(QStringLiteral("src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                                               false);
    for (const char* folder : {"tests", "bench"}) {
        auto scripts = filesUnder(QLatin1String(folder), {QStringLiteral("*.sh"), QStringLiteral("*.py")}, false);
        files.insert(files.end(), scripts.begin(), scripts.end());
    }
    for (const char* folder : {"scripts", ".ci"}) {
        auto programs = filesUnder(QLatin1String(folder), {QStringLiteral("*")}, false);
        files.insert(files.end(), programs.begin(), programs.end());
    }
    for (const WatchedLine& line : kLines) {
        for (const SourceFile& file : files) {
            if (file.path == kHeader)
                continue;
            const qsizetype at = file.text.indexOf(QString::fromUtf8(line.phrase));
            EXPECT_EQ(at, -1) << file.path.toStdString() << ":" << (at < 0 ? 0 : lineOf(file.text, at))
                              << " spells out the watched phrase \"" << line.phrase << "\" (use watched::"
                              << line.constant << ", or QUILLON_LOG_* from ring_facts.sh in a script)";
        }
    }
}

}  // namespace
}  // namespace quillon
