/*
 * Words failed file operations in German: one function inspects the path for a reason, the other
 * sets it into a sentence and returns an IoError for the caller to throw.
 */
#include "data/io_error.h"

#include <QFileInfo>

namespace quillon {

IoError ioError(IoAction action, const QString& path, const QString& reason) {
    const QString verb = action == IoAction::Read ? QStringLiteral("Lesen") : QStringLiteral("Schreiben");
    return IoError(QStringLiteral("E/A-Fehler beim %1 von „%2“: %3.").arg(verb, path, reason), path);
}

QString openFailureReason(const QString& path, IoAction action) {
    const QFileInfo info(path);
    // A write may create the file, so a missing file is no reason here, but a missing folder is.
    if (action == IoAction::Write && !QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("Ordner nicht gefunden");
    if (action == IoAction::Read && !info.exists())
        return QStringLiteral("Datei nicht gefunden");
    if (info.isDir())
        return QStringLiteral("Das ist ein Ordner, keine Datei");
    if (info.exists() && !(action == IoAction::Read ? info.isReadable() : info.isWritable()))
        return QStringLiteral("Zugriff verweigert");
    // Replacing a file needs a temporary file beside it, so a writable file in a read-only folder
    // still fails.
    if (action == IoAction::Write && !QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("Zugriff auf den Ordner verweigert");
    return QStringLiteral("Die Datei kann nicht geöffnet werden");
}

}  // namespace quillon
