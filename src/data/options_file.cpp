#include "data/options_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "data/file_replace.h"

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

}  // namespace

void readOptionsFile(const QString& path, TOptRecord& record) {
    if (!QFileInfo(path).isFile()) {
        writeOptionsFile(path, record);
        return;
    }
    // Opened for reading only: a write-protected file still holds the user's settings.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        writeOptionsFile(path, record);
        return;
    }
    char bytes[sizeof(TOptRecord)];
    const qint64 got = readUpTo(file, bytes, sizeof bytes);
    // What a short file holds replaces the start of the record; the rest keeps its values.
    std::memcpy(&record, bytes, static_cast<size_t>(got));
    file.close();
    if (got < static_cast<qint64>(sizeof bytes))
        writeOptionsFile(path, record);
}

void writeOptionsFile(const QString& path, const TOptRecord& record) {
    // A failure leaves the old file as it was; nothing is reported.
    replaceFile(path, QByteArrayView(reinterpret_cast<const char*>(&record), sizeof record));
}

}  // namespace quillon
