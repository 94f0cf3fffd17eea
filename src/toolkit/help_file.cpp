/*
 * Opens a compiled help archive through chmlib and turns a context number, or the lack of one,
 * into the path of a topic the archive really holds. A lookup reads the archive's internal tables
 * with read, passes their raw bytes to the free parsing functions, and gives the stored name they
 * yield to topicInArchive, which tests candidates through contains. After construction a failed
 * lookup shows as nullopt, false or an empty string, not as an exception from this code.
 */
#include "toolkit/help_file.h"

#include <QDir>
#include <QFile>
#include <chm_lib.h>
#include <cstring>

#include "data/io_error.h"
#include "data/little_endian.h"

namespace quillon {

namespace {

// The zero-terminated text at `at`; without a terminator, up to the end.
QByteArray textAt(const QByteArray& bytes, qsizetype at) {
    const qsizetype end = bytes.indexOf('\0', at);
    return bytes.mid(at, (end < 0 ? bytes.size() : end) - at);
}

constexpr quint16 kSystemDefaultTopic = 2;
// No topic, picture or table of a help file comes near this; a larger length is a damaged file.
constexpr LONGUINT64 kLargestObject = 64 * 1024 * 1024;

}  // namespace

std::optional<QByteArray> contextTopicName(const QByteArray& ivb, const QByteArray& strings, quint32 context) {
    if (ivb.size() < 4)
        return std::nullopt;
    // A byte count, then pairs of (context number, offset into /#STRINGS).
    const qsizetype stated = readLittleEndian(ivb, 0, 4);
    // The stated count is capped by the bytes present: a 20-byte table that states 100 gives end =
    // 4 + 16 = 20, so the pairs at 4 and 12 are read and nothing beyond.
    const qsizetype end = 4 + std::min(stated, ivb.size() - 4);
    for (qsizetype at = 4; at + 8 <= end; at += 8) {
        if (readLittleEndian(ivb, at, 4) != context)
            continue;
        const qsizetype offset = readLittleEndian(ivb, at + 4, 4);
        // The first pair with the number decides; a bad offset ends the search instead of trying
        // later pairs.
        if (offset >= strings.size())
            return std::nullopt;
        return textAt(strings, offset);
    }
    return std::nullopt;
}

std::optional<SystemEntry> findSystemEntry(const QByteArray& system, quint16 code) {
    // A version, then entries of (code, length, data).
    for (qsizetype at = 4; at + 4 <= system.size();) {
        const qsizetype data = at + 4;
        const qsizetype length = readLittleEndian(system, at + 2, 2);
        // Checked before the code is compared, so a returned entry lies wholly inside the table;
        // systemDefaultTopic relies on that.
        if (data + length > system.size())
            return std::nullopt;
        if (readLittleEndian(system, at, 2) == code)
            return SystemEntry{data, length};
        // An entry at 4 with 6 data bytes has its data at 8 and its successor at 14. Even an empty
        // entry moves on by its 4 header bytes, so the loop ends.
        at = data + length;
    }
    return std::nullopt;
}

std::optional<QByteArray> systemDefaultTopic(const QByteArray& system) {
    const std::optional<SystemEntry> entry = findSystemEntry(system, kSystemDefaultTopic);
    if (!entry)
        return std::nullopt;
    // Cutting the table at the entry's end keeps a name without a terminator from running on into
    // the next entry.
    return textAt(system.left(entry->data + entry->length), entry->data);
}

QString topicInArchive(const QByteArray& storedName, const std::function<bool(const QString&)>& exists) {
    QString name = QString::fromUtf8(storedName);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return {};
    if (!name.startsWith(QLatin1Char('/')))
        name.prepend(QLatin1Char('/'));
    // Each round starts at the next slash, so candidates keep their leading "/":
    // "/tmp/build/start.htm", "/build/start.htm", "/start.htm". The size limit leaves out a bare
    // "/" at the end.
    for (qsizetype at = 0; at >= 0 && at < name.size() - 1; at = name.indexOf(QLatin1Char('/'), at + 1)) {
        const QString candidate = name.mid(at);
        if (exists(candidate))
            return candidate;
    }
    return {};
}

// A missing file is reported separately, with the reason from openFailureReason; chm_open only
// returns null, whatever went wrong. When this throws, the destructor does not run, and no handle
// is open by then.
HelpFile::HelpFile(const QString& path) : path_(path) {
    if (!QFile::exists(path))
        throw ioError(IoAction::Read, path, openFailureReason(path, IoAction::Read));
#if defined(Q_OS_WIN)
    // The Windows build of chmlib takes UTF-8 names (any folder, not only those of the ANSI code page).
    file_ = chm_open(QDir::toNativeSeparators(path).toUtf8().constData());
#else
    file_ = chm_open(QFile::encodeName(path).constData());
#endif
    if (!file_)
        throw ioError(IoAction::Read, path, QStringLiteral("keine lesbare Hilfe-Datei"));
}

HelpFile::~HelpFile() {
    chm_close(file_);
}

bool HelpFile::contains(const QString& pathInArchive) const {
    const QByteArray name = pathInArchive.toUtf8();
    chmUnitInfo info{};
    // The limit counts UTF-8 bytes, not characters, because that is the form chmlib gets.
    return name.size() <= CHM_MAX_PATHLEN && chm_resolve_object(file_, name.constData(), &info) == CHM_RESOLVE_SUCCESS;
}

std::optional<QByteArray> HelpFile::read(const QString& pathInArchive) const {
    const QByteArray name = pathInArchive.toUtf8();
    chmUnitInfo info{};
    // The length comes from the archive, so it is checked before memory of that size is allocated.
    if (name.size() > CHM_MAX_PATHLEN || chm_resolve_object(file_, name.constData(), &info) != CHM_RESOLVE_SUCCESS ||
        info.length > kLargestObject)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(info.length), Qt::Uninitialized);
    const LONGINT64 got = chm_retrieve_object(file_, &info, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                              static_cast<LONGINT64>(info.length));
    // A partly read object counts as unreadable; callers get all its bytes or nullopt.
    if (got != static_cast<LONGINT64>(info.length))
        return std::nullopt;
    return bytes;
}

QString HelpFile::existingTopic(const QByteArray& storedName) const {
    return topicInArchive(storedName, [this](const QString& candidate) { return contains(candidate); });
}

QString HelpFile::topicFor(quint32 context) const {
    const std::optional<QByteArray> ivb = read(QStringLiteral("/#IVB"));
    const std::optional<QByteArray> strings = read(QStringLiteral("/#STRINGS"));
    // The numbers are in one table and the names in the other, so both are needed.
    if (!ivb || !strings)
        return {};
    const std::optional<QByteArray> name = contextTopicName(*ivb, *strings, context);
    return name ? existingTopic(*name) : QString();
}

QString HelpFile::defaultTopic() const {
    const std::optional<QByteArray> system = read(QStringLiteral("/#SYSTEM"));
    const std::optional<QByteArray> name = system ? systemDefaultTopic(*system) : std::nullopt;
    return name ? existingTopic(*name) : QString();
}

}  // namespace quillon
