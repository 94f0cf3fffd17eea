#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <stdexcept>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace quillon {

// A temporary folder for one test, with small helpers to put files there and look at them.
class TempFolder {
public:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The folder itself, ending in "/" as AppDir does.
    QString slashed() const { return dir_.path() + QLatin1Char('/'); }

    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("test file not written: " + name.toStdString());
    }

    QByteArray bytes(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Everything in the folder, hidden entries included: shows a temporary file left behind.
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    }

private:
    QTemporaryDir dir_;
};

// The owner, group and other bits of a file's permissions (without what Qt works out for us).
inline QFileDevice::Permissions modeBits(const QString& path) {
    constexpr auto forUs = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    return QFile::permissions(path) & ~forUs;
}

// No write bit for anyone: write-protected for the superuser as well.
constexpr auto kReadOnlyForAll = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

#ifndef Q_OS_WIN
// (Linux) While it lives, writing beyond `bytes` in any file fails (EFBIG instead of the signal): a
// write failure half-way that holds for the superuser too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
#endif

}  // namespace quillon
