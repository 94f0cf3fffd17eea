#include "data/options_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "data/data_log.h"
#include "data/file_replace.h"
#include "data/io_error.h"

namespace quillon {

namespace {

// Reads up to size bytes; returns how many were read before the end of the file or an error.
qint64 readUpTo(QFile& file, char* buffer, qint64 size) {
    qint64 total = 0;
    while (total < size) {
        const qint64 got = file.read(buffer + total, size - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

void writeBack(const QString& path, const TOptRecord& record) {
    try {
        writeOptionsFile(path, record);
    } catch (const IoError& error) {
        qCWarning(lcData) << "settings not written back:" << error.what();
    }
}

}  // namespace

void readOptionsFile(const QString& path, TOptRecord& record) {
    if (const QString notPlain = notPlainFileReason(path); !notPlain.isEmpty())
        throw ioError(IoAction::Read, path, notPlain);
    if (!QFileInfo(path).isFile()) {
        writeBack(path, record);
        return;
    }
    // Opened for reading only: a write-protected file still holds the user's settings.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        writeBack(path, record);
        return;
    }
    char bytes[sizeof(TOptRecord)];
    const qint64 got = readUpTo(file, bytes, sizeof bytes);
    // What a short file holds replaces the start of the record; the rest keeps its values.
    std::memcpy(&record, bytes, static_cast<size_t>(got));
    file.close();
    if (got < static_cast<qint64>(sizeof bytes))
        writeBack(path, record);
}

void writeOptionsFile(const QString& path, const TOptRecord& record) {
    const QString failure = replaceFile(path, QByteArrayView(reinterpret_cast<const char*>(&record), sizeof record));
    if (!failure.isEmpty())
        throw ioError(IoAction::Write, path, failure);
}

}  // namespace quillon
