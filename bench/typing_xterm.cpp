// Types a 10,000-character German text into xterm on a "de" keyboard three ways, in one run:
// a bare XTest loop that sends exactly the key events of the text and nothing else (the limit),
// `xdotool type --delay 0`, and Quillon's TypeText. Prints each time until the last byte arrived
// and whether the bytes arrived exactly. Goal: exact, and Quillon at most 1.25 x the bare loop.
// Then Quillon types the same text with Cyrillic active next to German ("ru,de", the letters
// come from the other group) and on "us" (umlauts and the like on spare key codes): goal exact
// and each at most 1.5 x its time on "de". Last, every printable Windows-1252 character on "us",
// more than there are spare key codes: what the waits between the batches cost.
#include <QApplication>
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
};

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

// Starts a fresh xterm, runs `type` and waits for the last byte.
Result measure(XSession& session, int run, const QByteArray& expected, const std::function<void(std::uint32_t)>& type) {
    const QString file = QStringLiteral("/tmp/quillon-bench-%1-%2.out").arg(QCoreApplication::applicationPid()).arg(run);
    const std::uint32_t xterm = session.startXterm(QStringLiteral("Bench"), file);
    QElapsedTimer timer;
    timer.start();
    type(xterm);
    const QByteArray got = awaitBytes(file, expected.size(), timer);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".window"));
    Result result{seconds, got == expected};
    if (!result.exact)
        countFaults(QString::fromUtf8(expected), QString::fromUtf8(got), result);
    return result;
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
        const Result result = measure(session, 1, given.toUtf8(), [&](std::uint32_t window) {
            quillon::testing::waitUntil(
                    [&] {
                        desktop().windows().bringToFront(window);
                        return session.activeWindow() == window;
                    },
                    std::chrono::seconds(30));
            desktop().keyboard().typeText(given);
        });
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

    // The window manager may still be busy with the keymap changes of the run before.
    const auto activate = [&](std::uint32_t window) {
        quillon::testing::waitUntil(
            [&] {
                desktop().windows().bringToFront(window);
                return session.activeWindow() == window;
            },
            std::chrono::seconds(30));
    };
    const auto bareLoop = [&](std::uint32_t window) {
        activate(window);
        for (const auto& [keycode, up] : events)
            xcb_test_fake_input(connection, up ? XCB_KEY_RELEASE : XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE,
                                0, 0, 0);
        xcb_flush(connection);
    };
    // The bare loop runs first and last, so a machine that gets busier or calmer during the run
    // does not favour either side; the limit is the mean of the two.
    const Result bareFirst = measure(session, 1, expected, bareLoop);
    QString withNewlines = text;
    withNewlines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const Result xdotool = measure(session, 2, expected, [&](std::uint32_t window) {
        activate(window);
        session.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), withNewlines});
    });
    const Result quillon = measure(session, 3, expected, [&](std::uint32_t window) {
        activate(window);
        desktop().keyboard().typeText(text);
    });

    const auto typeText = [&](const QString& what) {
        return [&, what](std::uint32_t window) {
            activate(window);
            desktop().keyboard().typeText(what);
        };
    };
    const Result bareLast = measure(session, 4, expected, bareLoop);

    // The same text with other layouts, after the rows on "de".
    session.setLayout(QStringLiteral("ru,de"));
    const Result quillonRuDe = measure(session, 5, expected, typeText(text));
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
    const Result quillonUs = measure(session, 6, expected, typeText(text));

    const Result quillonBatches = measure(session, 7, allDecoded.toUtf8(), typeText(allDecoded));

    const Result bare{(bareFirst.seconds + bareLast.seconds) / 2, bareFirst.exact && bareLast.exact,
                      std::max(bareFirst.lost, bareLast.lost), std::max(bareFirst.reordered, bareLast.reordered)};

    std::printf("typing %lld characters into xterm on de (time to the last byte)\n",
                static_cast<long long>(text.size()));
    const auto row = [&](const char* name, const Result& r) {
        std::printf("  %-28s %8.3f s  %5.2f x bare  %s  lost %lld  reordered %lld\n", name, r.seconds,
                    r.seconds / bare.seconds, r.exact ? "exact" : "NOT EXACT", static_cast<long long>(r.lost),
                    static_cast<long long>(r.reordered));
    };
    row("bare XTest loop, first", bareFirst);
    row("bare XTest loop, last", bareLast);
    row("bare XTest loop (limit)", bare);
    row("xdotool type --delay 0", xdotool);
    row("Quillon TypeText", quillon);
    const auto layoutRow = [&](const char* name, const Result& r) {
        std::printf("  %-28s %8.3f s  %5.2f x de    %s  lost %lld  reordered %lld\n", name, r.seconds,
                    r.seconds / quillon.seconds, r.exact ? "exact" : "NOT EXACT", static_cast<long long>(r.lost),
                    static_cast<long long>(r.reordered));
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
    const bool met = quillon.exact && quillon.seconds <= 1.25 * bare.seconds && layoutsMet;
    std::printf("goal (exact, at most 1.25 x bare; other layouts exact, at most 1.5 x de): %s\n",
                met ? "met" : "NOT met");
    installDesktop(nullptr);
    return met ? 0 : 1;
}
