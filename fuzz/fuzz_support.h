#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: a check that stops the run with a message (libFuzzer then keeps
// the input as a crash), and a scratch folder for the files a reader is given.
#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

namespace quillon::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// One folder for the whole run; each input overwrites the same files.
class Scratch {
public:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString slashed() const { return dir_.path() + QLatin1Char('/'); }

    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }

    QByteArray bytes(const QString& name) const {
        QFile file(path(name));
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

private:
    QTemporaryDir dir_;
};

inline const Scratch& scratch() {
    static const Scratch folder;
    return folder;
}

}  // namespace quillon::fuzz
