// Types a 10,000-character German text into xterm on a "de" keyboard: Quillon's TypeText and a
// bare XTest loop that sends exactly the key events of the text and nothing else (the limit), in
// turns, several rounds in one run; then `xdotool type --delay 0` for comparison. Prints each time
// until the last byte arrived and whether the bytes arrived exactly. Goal: exact, and the median
// of the rounds' ratios at most 1.1 x the bare loop.
// Then Quillon types the same text with Cyrillic active next to German ("ru,de", the letters
// come from the other group) and on "us" (umlauts and the like on spare key codes), three runs
// each: goal exact and the median at most 1.5 x the median on "de". Last, every printable
// Windows-1252 character on "us", more than there are spare key codes: what the waits between
// the batches cost.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "data/code_page.h"
#include "hotkey/x11/keymap.h"
#include "hotkey/x11/x11_desktop.h"
#include "support/x_session.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>

using namespace quillon;
using quillon::testing::XSession;

namespace {

constexpr int kRounds = 15;
// Runs of each other layout; their row is the median.
constexpr int kLayoutRuns = 3;
constexpr double kGoal = 1.1;

QString germanText(int length) {
    const QString paragraph = QStringLiteral(
        "Sehr geehrte Frau Müller, für Ihre Anfrage vom 12. März danken wir Ihnen herzlich. "
        "Die Größe der Lieferung beträgt 3 Kartons mit je 25 Stück; der Preis liegt bei 149,90 € "
        "zuzüglich Versand. „Schöne Grüße“ – so schließen wir übliche Briefe. Öffnungszeiten: "
        "Mo.–Fr. 8–17 Uhr, Sa. nach Absprache. Äpfel, Öl & Übergrößen: 100% gut!\r");
    QString text;
    while (text.size() < length)
        text += paragraph;
    text.truncate(length - 1);
    return text + QLatin1Char('\r');
}

struct Result {
    double seconds;
    bool exact;
    qsizetype lost = 0;       // sent, never arrived
    qsizetype reordered = 0;  // arrived, but not in the order sent
    // Processor time of the typing call and of the programs it drives (the X server, xterm and
    // what it writes through, the window manager): the work, which a busy machine stretches
    // far less than the wall time.
    double cpuSeconds = 0;
};

// Processor time, in seconds, that the threads of a process have run so far.
double cpuOfProcess(const QString& pid) {
    double seconds = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (file.open(QIODevice::ReadOnly))
            seconds += file.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return seconds;
}

// The same for every process this one started, and theirs.
double cpuOfDescendants() {
    std::multimap<QString, QString> children;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.front().isDigit() || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        // After the name in parentheses: state, then the parent.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(QString::fromLatin1(fields[1]), pid);
    }
    double seconds = 0;
    std::vector<QString> open{QString::number(QCoreApplication::applicationPid())};
    while (!open.empty()) {
        const QString parent = open.back();
        open.pop_back();
        for (auto [it, end] = children.equal_range(parent); it != end; ++it) {
            seconds += cpuOfProcess(it->second);
            open.push_back(it->second);
        }
    }
    return seconds;
}

// Counts what arrived wrong, character by character: those sent that are missing from what
// arrived (by count), and of the rest those that are out of order (not on the longest common
// subsequence).
void countFaults(const QString& sent, const QString& arrived, Result& result) {
    std::map<char16_t, qsizetype> balance;
    for (const QChar c : sent)
        ++balance[c.unicode()];
    for (const QChar c : arrived)
        --balance[c.unicode()];
    for (const auto& [character, count] : balance)
        result.lost += std::max<qsizetype>(count, 0);
    std::vector<qsizetype> previous(arrived.size() + 1), current(arrived.size() + 1);
    for (const QChar s : sent) {
        for (qsizetype j = 0; j < arrived.size(); ++j)
            current[j + 1] = s == arrived[j] ? previous[j] + 1 : std::max(previous[j + 1], current[j]);
        std::swap(previous, current);
    }
    result.reordered = sent.size() - result.lost - previous.back();
}

// What file holds once it has size bytes, or after two minutes from the timer's start.
QByteArray awaitBytes(const QString& file, qsizetype size, const QElapsedTimer& timer) {
    QByteArray got;
    while (timer.elapsed() < 120000) {
        got = quillon::testing::fileContent(file);
        if (got.size() >= size)
            break;
        QThread::usleep(500);
    }
    return got;
}

// Gives the window the focus, asking again while the window manager is still busy with what
// came before (a keymap change of the run before).
void activate(XSession& session, std::uint32_t window) {
    quillon::testing::waitUntil(
        [&] {
            desktop().windows().bringToFront(window);
            return session.activeWindow() == window;
        },
        std::chrono::seconds(30));
}

// Starts a fresh xterm, gives it the focus, runs `type`, waits for the last byte and closes the
// xterm. The clock runs from the first request of `type`: starting and activating xterm is no
// part of typing.
Result measure(XSession& session, int run, const QByteArray& expected, const std::function<void()>& type) {
    const QString file = QStringLiteral("/tmp/quillon-bench-%1-%2.out").arg(QCoreApplication::applicationPid()).arg(run);
    const std::uint32_t xterm = session.startXterm(QStringLiteral("Bench"), file);
    activate(session, xterm);
    // This program's own time counts only for the call: its waiting for the bytes is no typing.
    const QString self = QString::number(QCoreApplication::applicationPid());
    const double othersBefore = cpuOfDescendants();
    const double selfBefore = cpuOfProcess(self);
    QElapsedTimer timer;
    timer.start();
    type();
    const double selfCpu = cpuOfProcess(self) - selfBefore;
    const QByteArray got = awaitBytes(file, expected.size(), timer);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double othersCpu = cpuOfDescendants() - othersBefore;
    // Done with: every xterm left open would wake for each keymap change of the runs after.
    xcb_kill_client(session.connection(), xterm);
    xcb_flush(session.connection());
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".window"));
    Result result{seconds, got == expected};
    result.cpuSeconds = selfCpu + othersCpu;
    if (!result.exact)
        countFaults(QString::fromUtf8(expected), QString::fromUtf8(got), result);
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The load average of the last minute, printed beside the times: they mean little on a busy
// machine.
double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// Starts the Qt text field program (it writes what arrives to a file, line breaks as LF; the
// window manager gives its window the focus), types text into it and waits for the last byte.
Result measureQt(const QString& program, const QString& text) {
    const QString file = QStringLiteral("/tmp/quillon-bench-%1-qt.out").arg(QCoreApplication::applicationPid());
    const QString ready = file + QStringLiteral(".ready");
    QFile::remove(ready);
    QProcess target;
    target.start(program, {file});
    if (!quillon::testing::waitUntil([&] { return QFile::exists(ready); }, std::chrono::seconds(30)))
        throw std::runtime_error("the Qt text field program did not come up");
    QString arriving = text;
    arriving.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray expected = arriving.toUtf8();
    QElapsedTimer timer;
    timer.start();
    desktop().keyboard().typeText(text);
    const QByteArray got = awaitBytes(file, expected.size(), timer);
    Result result{static_cast<double>(timer.nsecsElapsed()) / 1e9, got == expected};
    target.kill();
    target.waitForFinished();
    QFile::remove(file);
    QFile::remove(ready);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    XSession session;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    session.setLayout(QStringLiteral("de"));
    installDesktop(std::make_unique<X11Desktop>());

    // --text FILE [--qt PROGRAM]: only Quillon, typing the UTF-8 text of FILE (CR or LF as line
    // breaks) into xterm, and with --qt into that Qt text field program as well: the X11 anchors
    // of the Wayland typing benchmark, the same text measured in the same run.
    if ((argc == 3 || (argc == 5 && qstrcmp(argv[3], "--qt") == 0)) && qstrcmp(argv[1], "--text") == 0) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 2;
        }
        QString given = QString::fromUtf8(file.readAll());
        given.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        const Result result = measure(session, 1, given.toUtf8(), [&] { desktop().keyboard().typeText(given); });
        std::printf("x11      %8.3f s  %s\n", result.seconds, result.exact ? "exact" : "NOT exact");
        bool exact = result.exact;
        if (argc == 5) {
            const Result qt = measureQt(QString::fromLocal8Bit(argv[4]), given);
            std::printf("x11-qt   %8.3f s  %s\n", qt.seconds, qt.exact ? "exact" : "NOT exact");
            exact = exact && qt.exact;
        }
        installDesktop(nullptr);
        return exact ? 0 : 1;
    }

    const QString text = germanText(10000);
    const QByteArray expected = text.toUtf8();
    auto* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();

    // The bare loop: the events TypeText sends for the text (AltGr characters through the
    // level-3 key), looked up beforehand, then sent back to back.
    const auto keymap = x11::Keymap::load(connection, xkb_x11_get_core_keyboard_device_id(connection), {});
    std::vector<std::pair<std::uint8_t, bool>> events;
    for (const QChar c : text) {
        const auto place = keymap->find(c.unicode());
        if (!place) {
            std::fprintf(stderr, "no key for U+%04X on de\n", c.unicode());
            return 1;
        }
        std::vector<std::uint8_t> shifts;
        if (place->shiftBits & 1)
            shifts.push_back(keymap->keycodeOf(0x10));
        if ((place->shiftBits & 6) == 6)
            shifts.push_back(keymap->level3Keycode());
        for (auto s : shifts)
            events.emplace_back(s, false);
        events.emplace_back(place->keycode, false);
        events.emplace_back(place->keycode, true);
        for (auto it = shifts.rbegin(); it != shifts.rend(); ++it)
            events.emplace_back(*it, true);
    }

    const auto bareLoop = [&] {
        for (const auto& [keycode, up] : events)
            xcb_test_fake_input(connection, up ? XCB_KEY_RELEASE : XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE,
                                0, 0, 0);
        xcb_flush(connection);
    };
    const auto typeText = [&](const QString& what) {
        return [&, what] { desktop().keyboard().typeText(what); };
    };

    const auto keepWorst = [](Result& kept, const Result& r) {
        kept.exact = kept.exact && r.exact;
        kept.lost = std::max(kept.lost, r.lost);
        kept.reordered = std::max(kept.reordered, r.reordered);
    };
    // The median time of a few runs, the worst of what arrived.
    const auto medianOf = [&](int runs, int firstRun, const QByteArray& bytes, const std::function<void()>& type) {
        Result kept{0, true};
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            const Result r = measure(session, firstRun + run, bytes, type);
            keepWorst(kept, r);
            times.push_back(r.seconds);
        }
        kept.seconds = median(times);
        return kept;
    };

    // Quillon and the bare loop take turns, round after round, so a machine that gets busier or
    // calmer during the run weighs on both alike; each round's ratio is Quillon's time over the
    // bare loop's right after it, and the row is the median of the rounds.
    std::printf("typing %lld characters into xterm on de (time to the last byte), %d rounds\n",
                static_cast<long long>(text.size()), kRounds);
    std::vector<double> quillonTimes, bareTimes, ratios, cpuRatios;
    Result quillon{0, true}, bare{0, true};
    for (int round = 1; round <= kRounds; ++round) {
        const Result q = measure(session, 2 * round, expected, typeText(text));
        const Result b = measure(session, 2 * round + 1, expected, bareLoop);
        keepWorst(quillon, q);
        keepWorst(bare, b);
        quillonTimes.push_back(q.seconds);
        bareTimes.push_back(b.seconds);
        ratios.push_back(q.seconds / b.seconds);
        cpuRatios.push_back(q.cpuSeconds / b.cpuSeconds);
        std::printf("  round %2d  Quillon %6.3f s %s  bare %6.3f s %s  %5.2f x  (load %.1f)  cpu %.3f s / %.3f s = "
                    "%.2f x\n",
                    round, q.seconds, q.exact ? "exact" : "NOT EXACT", b.seconds, b.exact ? "exact" : "NOT EXACT",
                    ratios.back(), loadAverage(), q.cpuSeconds, b.cpuSeconds, cpuRatios.back());
    }
    quillon.seconds = median(quillonTimes);
    bare.seconds = median(bareTimes);
    const double ratio = median(ratios);

    // xdotool changes the keymap for characters it finds on no plain key: after the rounds, so
    // that the window manager's work on those changes falls on none of them.
    QString withNewlines = text;
    withNewlines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const Result xdotool = measure(session, 1, expected, [&] {
        session.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), withNewlines});
    });

    // The same text with other layouts, after the rows on "de".
    session.setLayout(QStringLiteral("ru,de"));
    const Result quillonRuDe = medianOf(kLayoutRuns, 2 * kRounds + 2, expected, typeText(text));
    session.setLayout(QStringLiteral("us"));
    QByteArray windows1252;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            windows1252 += static_cast<char>(b);
    const QString allDecoded = CodePage("WINDOWS-1252").toUnicode(windows1252) + QLatin1Char('\r');
    const auto usKeymap = x11::Keymap::load(connection, xkb_x11_get_core_keyboard_device_id(connection), {});
    std::set<char32_t> missing;
    for (const char32_t c : allDecoded.toUcs4())
        if (!usKeymap->find(c))
            missing.insert(c);
    const std::size_t spareCodes = usKeymap->spareKeycodes().size();
    const std::size_t batches = spareCodes ? (missing.size() + spareCodes - 1) / spareCodes : 0;
    const Result quillonUs = medianOf(kLayoutRuns, 2 * kRounds + 2 + kLayoutRuns, expected, typeText(text));

    const Result quillonBatches = measure(session, 2 * kRounds + 2 + 2 * kLayoutRuns, allDecoded.toUtf8(), typeText(allDecoded));

    std::printf("  %-28s %8.3f s  median of %d\n", "bare XTest loop", bare.seconds, kRounds);
    std::printf("  %-28s %8.3f s  median of %d  %s  lost %lld  reordered %lld\n", "Quillon TypeText", quillon.seconds,
                kRounds, quillon.exact ? "exact" : "NOT EXACT", static_cast<long long>(quillon.lost),
                static_cast<long long>(quillon.reordered));
    std::printf("  %-28s %8.2f x  median of the rounds' ratios\n", "Quillon against bare", ratio);
    std::printf("  %-28s %8.2f x  median of the rounds' ratios of processor time\n", "the same in processor time",
                median(cpuRatios));
    std::printf("  %-28s %8.3f s  %5.2f x bare  %s  lost %lld  reordered %lld\n", "xdotool type --delay 0",
                xdotool.seconds, xdotool.seconds / bare.seconds, xdotool.exact ? "exact" : "NOT EXACT",
                static_cast<long long>(xdotool.lost), static_cast<long long>(xdotool.reordered));
    const auto layoutRow = [&](const char* name, const Result& r) {
        std::printf("  %-28s %8.3f s  %5.2f x de    %s  lost %lld  reordered %lld  median of %d\n", name, r.seconds,
                    r.seconds / quillon.seconds, r.exact ? "exact" : "NOT EXACT", static_cast<long long>(r.lost),
                    static_cast<long long>(r.reordered), kLayoutRuns);
    };
    layoutRow("Quillon TypeText on ru,de", quillonRuDe);
    layoutRow("Quillon TypeText on us", quillonUs);
    std::printf("  %-28s %8.3f s  %zu characters on no key, %zu spare key codes, %zu batches  %s  lost %lld  "
                "reordered %lld\n",
                "Windows-1252 on us", quillonBatches.seconds, missing.size(), spareCodes, batches,
                quillonBatches.exact ? "exact" : "NOT EXACT", static_cast<long long>(quillonBatches.lost),
                static_cast<long long>(quillonBatches.reordered));
    const bool layoutsMet = quillonRuDe.exact && quillonRuDe.seconds <= 1.5 * quillon.seconds && quillonUs.exact &&
                            quillonUs.seconds <= 1.5 * quillon.seconds && quillonBatches.exact;
    const bool met = quillon.exact && bare.exact && ratio <= kGoal && layoutsMet;
    std::printf("goal (exact, median at most %.2f x bare; other layouts exact, at most 1.5 x de): %s\n", kGoal,
                met ? "met" : "NOT met");
    installDesktop(nullptr);
    return met ? 0 : 1;
}
