#include "data/file_replace.h"

#include <QFileInfo>
#include <QSaveFile>

#include "data/io_error.h"

namespace quillon {

namespace {

bool isWriteProtected(const QFileInfo& info) {
    constexpr auto anyWriteBit = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWriteBit);
}

}  // namespace

QString replaceFile(const QString& path, QByteArrayView bytes) {
    // The rename at the end would put a plain file in the place of a folder, a device or a named
    // pipe (or of what a link points to): those are never written.
    if (const QString notPlain = notPlainFileReason(path); !notPlain.isEmpty())
        return notPlain;
    const QFileInfo info(path);
    if (info.isFile() && isWriteProtected(info))
        return QStringLiteral("Die Datei ist schreibgeschützt");
    QSaveFile file(path);
    // Unbuffered, so that a write cut short (disk full) shows in write()'s count: a buffered
    // QSaveFile lets such a short file through its commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return openFailureReason(path, IoAction::Write);
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        return QStringLiteral("Die Datei konnte nicht vollständig geschrieben werden");
    }
    if (!file.commit()) {
        return file.error() == QFileDevice::RenameError
                   ? QStringLiteral("Die bisherige Datei konnte nicht ersetzt werden")
                   : QStringLiteral("Die Datei konnte nicht vollständig geschrieben werden");
    }
    return {};
}

}  // namespace quillon
