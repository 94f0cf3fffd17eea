// Finishes a help file that chmcmd wrote: zeroes its two time stamps, so that the same sources
// give the same bytes, and checks that every context number the program uses leads to a topic.
//   chm_seal FILE CONTEXT...
#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <exception>
#include <optional>

#include "toolkit/help_file.h"

namespace {

// The archive header's time stamp.
constexpr qsizetype kHeaderTimeStamp = 0x10;
// The /#SYSTEM entry that holds the compile time.
constexpr quint16 kSystemTimeStamp = 10;

int fail(const char* message, const QString& detail) {
    std::fprintf(stderr, "chm_seal: %s %s\n", message, qPrintable(detail));
    return 1;
}

// Where, inside /#SYSTEM, the compile time's four bytes are; nullopt when it holds none.
std::optional<qsizetype> systemTimeStamp(const QByteArray& system) {
    const std::optional<quillon::SystemEntry> entry = quillon::findSystemEntry(system, kSystemTimeStamp);
    if (!entry || entry->length != 4)
        return std::nullopt;
    return entry->data;
}

int seal(const QString& path, const QStringList& contexts) {
    QByteArray bytes;
    QByteArray system;
    {
        const quillon::HelpFile help(path);
        const std::optional<QByteArray> stored = help.read(QStringLiteral("/#SYSTEM"));
        if (!stored)
            return fail("no /#SYSTEM in", path);
        system = *stored;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail("cannot read", path);
        bytes = file.readAll();
    }
    if (!bytes.startsWith("ITSF") || bytes.size() < kHeaderTimeStamp + 4)
        return fail("not a help archive:", path);
    bytes.replace(kHeaderTimeStamp, 4, QByteArray(4, '\0'));

    // /#SYSTEM is stored uncompressed: find it in the file and zero the compile time there.
    const qsizetype systemAt = bytes.indexOf(system);
    if (systemAt < 0 || bytes.indexOf(system, systemAt + 1) >= 0)
        return fail("cannot place /#SYSTEM in", path);
    if (const std::optional<qsizetype> stamp = systemTimeStamp(system))
        bytes.replace(systemAt + *stamp, 4, QByteArray(4, '\0'));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return fail("cannot write", path);
    file.close();

    const quillon::HelpFile help(path);
    int failures = 0;
    if (help.defaultTopic().isEmpty())
        failures += fail("no default topic in", path);
    for (const QString& context : contexts) {
        bool ok = false;
        const quint32 number = context.toUInt(&ok);
        const QString topic = ok ? help.topicFor(number) : QString();
        if (topic.isEmpty())
            failures += fail("no topic for the context number", context);
        else
            std::printf("chm_seal: %u -> %s\n", number, qPrintable(topic));
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: chm_seal FILE CONTEXT...\n");
        return 2;
    }
    QStringList contexts;
    for (int i = 2; i < argc; ++i)
        contexts.append(QString::fromLocal8Bit(argv[i]));
    try {
        return seal(QString::fromLocal8Bit(argv[1]), contexts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chm_seal: %s\n", e.what());
        return 1;
    }
}
