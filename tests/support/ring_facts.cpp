// What the shell-driven rings, the soak and the benchmarks read from Quillon, taken from the
// program's own code so that no script restates it:
//
//   ring_facts write FOLDER           writes, for the build: FOLDER/ring_facts.sh for the scripts
//                                     to source (the watched log lines QUILLON_LOG_<NAME>, see
//                                     desktop/watched_log_lines.h; the picker's category and the
//                                     height of its entries; the main window's caption with the
//                                     rings' hotkey Ctrl+K) and FOLDER/ring-settings.kfg, a
//                                     settings file with that hotkey, as the record code stores it
//   ring_facts caption [KEY]          the main window's caption with the hotkey Ctrl+KEY stored;
//                                     without KEY, that of a first start (no hotkey)
//   ring_facts stored-key FILE        the key of the hotkey the settings file FILE holds ("J")

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <exception>

#include "data/code_page.h"
#include "data/options_file.h"
#include "data/options_record.h"
#include "desktop/hotkeys.h"
#include "desktop/watched_log_lines.h"
#include "hotkey/hotkey_values.h"
#include "hotkey/unit4.h"
#include "toolkit/program_values.h"

namespace quillon {
namespace {

constexpr char kRingKey = 'K';

int usage() {
    std::fputs("usage: ring_facts write FOLDER | caption [KEY] | stored-key FILE\n", stderr);
    return 2;
}

// A key of the hotkey as the user types it: one letter or digit, whose code is its virtual-key code.
bool keyFrom(const char* argument, quint16& key) {
    const QString text = QString::fromLocal8Bit(argument).toUpper();
    if (text.size() != 1 || !(text[0].isDigit() || (text[0] >= QLatin1Char('A') && text[0] <= QLatin1Char('Z'))))
        return false;
    key = text[0].unicode();
    return true;
}

// The record of a folder whose user set the hotkey Ctrl+KEY. The main window registers its hotkey
// under the stored value as its id: the rings' desktops know the shortcut by it, so it stays the
// key code the rings have always stored.
TOptRecord recordWithHotKey(quint16 key) {
    TOptRecord record{};
    record.setHotKeyValue(key);
    record.setVKey(key);
    const QString label = hotKeyLabel({key, Modifier::Control});
    record.setHotKeyTextBytes(CodePage::ansi().fromUnicode(label).left(50).toStdString());
    return record;
}

QString captionWith(const TOptRecord& record) {
    Options = record;
    return mainWindowCaption();
}

QString shellQuoted(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// TextStopped -> QUILLON_LOG_TEXT_STOPPED
QString shellName(const char* constant) {
    QString name = QStringLiteral("QUILLON_LOG");
    for (const char* c = constant; *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            name += QLatin1Char('_');
        name += QChar::fromLatin1(*c).toUpper();
    }
    return name;
}

int writeFacts(const QString& folder) {
    writeOptionsFile(folder + QStringLiteral("/ring-settings.kfg"), recordWithHotKey(kRingKey));
    QFile file(folder + QStringLiteral("/ring_facts.sh"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "ring_facts: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    QTextStream out(&file);
    out << "# What the scripts read from Quillon, written by ring_facts from the program's own code.\n";
#define QUILLON_SHELL_LINE(name, phrase) \
    out << shellName(#name) << '=' << shellQuoted(QString::fromUtf8(phrase)) << '\n';
    QUILLON_WATCHED_LOG_LINES(QUILLON_SHELL_LINE)
#undef QUILLON_SHELL_LINE
    out << "QUILLON_HOTKEY_CATEGORY=" << shellQuoted(QString::fromUtf8(watched::kHotkeyCategory)) << '\n'
        << "QUILLON_PICKER_ENTRY_HEIGHT=" << kPickerEntryHeight << '\n'
        << "QUILLON_MAIN_CAPTION=" << shellQuoted(captionWith(recordWithHotKey(kRingKey))) << '\n';
    out.flush();
    return file.error() == QFile::NoError ? 0 : 1;
}

int run(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const QString command = QString::fromLocal8Bit(argv[1]);
    quint16 key = kRingKey;
    if (command == QLatin1String("write") && argc == 3)
        return writeFacts(QString::fromLocal8Bit(argv[2]));
    if (command == QLatin1String("caption") && argc <= 3) {
        if (argc == 3 && !keyFrom(argv[2], key))
            return usage();
        std::printf("%s\n", qPrintable(captionWith(argc == 3 ? recordWithHotKey(key) : TOptRecord{})));
        return 0;
    }
    if (command == QLatin1String("stored-key") && argc == 3) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        // Reading a missing file would write one.
        if (!QFile::exists(path)) {
            std::fprintf(stderr, "ring_facts: no settings file %s\n", qPrintable(path));
            return 1;
        }
        TOptRecord record{};
        readOptionsFile(path, record);
        std::printf("%s\n", qPrintable(QString(QChar(record.vKey()))));
        return 0;
    }
    return usage();
}

}  // namespace
}  // namespace quillon

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    quillon::initProgramValues();
    try {
        return quillon::run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ring_facts: %s\n", error.what());
        return 1;
    }
}
