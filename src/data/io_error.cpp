/*
 * Puts failed file operations into German words. The two reason functions return a phrase without
 * a full stop, which ioError can set into its sentence; openFailureReason asks notPlainFileReason
 * as one of its checks.
 */
#include "data/io_error.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace quillon {

IoError ioError(IoAction action, const QString& path, const QString& reason) {
    const QString verb = action == IoAction::Read ? QStringLiteral("Lesen") : QStringLiteral("Schreiben");
    // One arg call fills all three places in a single pass, so a "%3" inside a file name stays as
    // it is.
    return IoError(QStringLiteral("E/A-Fehler beim %1 von „%2“: %3.").arg(verb, path, reason), path);
}

QString openFailureReason(const QString& path, IoAction action) {
    const QFileInfo info(path);
    if (action == IoAction::Write && !QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("Ordner nicht gefunden");
    // Only for reading: a write may create the file, so its absence explains nothing there.
    if (action == IoAction::Read && !info.exists())
        return QStringLiteral("Datei nicht gefunden");
    if (const QString notPlain = notPlainFileReason(path); !notPlain.isEmpty())
        return notPlain;
    if (info.exists() && !(action == IoAction::Read ? info.isReadable() : info.isWritable()))
        return QStringLiteral("Zugriff verweigert");
    if (action == IoAction::Write && !QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("Zugriff auf den Ordner verweigert");
    // Also the answer when the obstacle has gone since the open failed.
    return QStringLiteral("Die Datei kann nicht geöffnet werden");
}

QString notPlainFileReason(const QString& path) {
    std::error_code error;
    // With an error code, status does not throw; a failed query gives type none and so an empty
    // reason, which leaves openFailureReason to its later checks.
    const std::filesystem::file_status status = std::filesystem::status(QFileInfo(path).filesystemFilePath(), error);
    switch (status.type()) {
    case std::filesystem::file_type::none:
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
        return {};
    case std::filesystem::file_type::directory:
        return QStringLiteral("Das ist ein Ordner, keine Datei");
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return QStringLiteral("Das ist ein Gerät, keine gewöhnliche Datei");
    case std::filesystem::file_type::fifo:
        return QStringLiteral("Das ist eine benannte Pipe, keine gewöhnliche Datei");
    default:
        return QStringLiteral("Das ist keine gewöhnliche Datei");
    }
}

}  // namespace quillon
