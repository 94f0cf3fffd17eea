// A click on a 10 MB snippet in the picker, up to its last key: the resident memory it takes over
// the idle picker (at the first key, and at its peak) and the time to the first key. One click in
// a fresh process: memory the heap keeps after a click would serve the next one unseen. The picker is
// the program's own (TForm4), the box that asks about so large a text answered "type it"; the
// keys go through the key-code typing helper to a keyboard that drops them, so what is measured
// is Quillon's road, not a window system's.
#include <benchmark/benchmark.h>

#include "offscreen_benchmark_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "desktop/desktop.h"
#include "desktop/key_code_typing.h"
#include "desktop/qt_launcher.h"
#include "hotkey/file_list_box.h"
#include "hotkey/unit4.h"
#include "toolkit/dialogs.h"
#include "toolkit/program_values.h"

namespace {

using namespace quillon;

constexpr qsizetype kFileBytes = 10 * 1000 * 1000;
constexpr WindowHandle kTarget = 0x1200001;
// 40 characters of ordinary German text with umlauts, as Linux editors save it.
const QString kLine = QStringLiteral("Grüße aus Köln, die Änderung ist fertig.\r\n");

// A figure of /proc/self/status, in kB.
long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

// The peak resident memory (VmHWM) starts again from the memory resident now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The target is always there and in front; every character has a key, and the keys go nowhere.
class DroppingDesktop : public Desktop, Hotkeys, TargetWindows, KeyboardOutput, KeyCodeKeyboard {
public:
    Hotkeys& hotkeys() override { return *this; }
    TargetWindows& windows() override { return *this; }
    KeyboardOutput& keyboard() override { return *this; }
    Launcher& launcher() override { return launcher_; }

    QElapsedTimer sinceClick;
    qint64 firstKeyNs = 0;
    long residentAtFirstKeyKb = 0;
    qsizetype characters = 0;
    long events = 0;

private:
    quint16 hotKeyId(const QString&) override { return 0xC000; }
    bool registerHotKey(QWidget*, quint16, quint32, quint32) override { return true; }
    std::optional<WindowHandle> windowInFront() override { return kTarget; }
    std::optional<QString> titleOf(WindowHandle) override { return QString(); }
    bool bringToFront(WindowHandle) override { return true; }
    std::optional<bool> stillExists(WindowHandle) override { return true; }
    WindowHandle handleOf(QWidget*) override { return 1; }

    void typeText(const QString& text) override { TypeText(text, *this); }
    std::optional<KeyStroke> keyFor(char16_t) override { return KeyStroke{0x41, 0}; }
    void sendKey(quint8, bool) override { ++events; }
    void beginTyping(const QString& text) override {
        firstKeyNs = sinceClick.nsecsElapsed();
        residentAtFirstKeyKb = statusKb("VmRSS");
        characters = text.size();
    }
    void endTyping() override {}
    void typeCharacterWithoutKey(char32_t) override {}
    TypingHalt mayGoOn(char32_t) override { return TypingHalt::None; }

    QtLauncher launcher_;
};

// The user types the large text anyway.
class TypingAnyway : public Dialogs {
public:
    void showMessage(const QString&) override {}
    void showInformation(const QString&) override {}
    void showError(const QString& text) override { throw std::runtime_error(text.toStdString()); }
    Answer confirm(const QString&) override { return Answer::Yes; }
    bool chooseWay(const QString&, const QString&, const QString&) override { return true; }
    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
};

void select(FileListBox& list, const QString& name) {
    const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
    if (found.size() != 1)
        throw std::runtime_error("not listed: " + name.toStdString());
    list.setCurrentItem(found.front());
}

void BM_TypeTenMegabyteSnippet(benchmark::State& state) {
    QTemporaryDir folder;
    AppDir = folder.path() + QLatin1Char('/');
    QDir(AppDir).mkdir(QStringLiteral("Mustertexte"));
    const QByteArray line = kLine.toUtf8();
    QByteArray bytes;
    bytes.reserve(kFileBytes);
    while (bytes.size() + line.size() <= kFileBytes)
        bytes += line;
    QFile file(AppDir + QStringLiteral("Mustertexte/Gross.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("snippet not written");
    file.close();
    QFile(AppDir + QStringLiteral("Mustertexte/Leer.txt")).open(QIODevice::WriteOnly);
    bytes.clear();
    bytes.squeeze();

    auto owned = std::make_unique<DroppingDesktop>();
    DroppingDesktop& desk = *owned;
    installDesktop(std::move(owned));
    installDialogs(std::make_unique<TypingAnyway>());
    auto picker = std::make_unique<TForm4>();
    Form4 = picker.get();
    picker->FormCreate();
    picker->show();
    TargetWindow = kTarget;

    // The picker idle, its list read, an empty snippet typed.
    select(*picker->FileListBox1(), QStringLiteral("Leer.txt"));
    picker->FileListBox1Click();
    const long idleKb = statusKb("VmRSS");
    resetPeak();
    double atFirstKeyMb = 0, peakMb = 0, firstKeyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        select(*picker->FileListBox1(), QStringLiteral("Gross.txt"));
        desk.characters = 0;
        state.ResumeTiming();

        desk.sinceClick.start();
        picker->FileListBox1Click();

        state.PauseTiming();
        if (desk.characters == 0)
            state.SkipWithError("nothing typed");
        atFirstKeyMb = static_cast<double>(desk.residentAtFirstKeyKb - idleKb) / 1024;
        peakMb = static_cast<double>(statusKb("VmHWM") - idleKb) / 1024;
        firstKeyMs = static_cast<double>(desk.firstKeyNs) / 1e6;
        state.ResumeTiming();
    }
    state.counters["text_utf16_mb"] = static_cast<double>(desk.characters) * 2 / (1024 * 1024);
    state.counters["resident_at_first_key_mb"] = atFirstKeyMb;
    state.counters["resident_peak_mb"] = peakMb;
    state.counters["first_key_ms"] = firstKeyMs;
    Form4 = nullptr;
    TargetWindow = 0;
}
BENCHMARK(BM_TypeTenMegabyteSnippet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv);
}
