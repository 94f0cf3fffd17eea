#pragma once

#include <QString>
#include <stdexcept>

namespace quillon {

// A failed file operation. what() is the German text shown to the user (UTF-8); it names the file.
class IoError : public std::runtime_error {
public:
    IoError(const QString& germanMessage, const QString& path)
        : std::runtime_error(germanMessage.toStdString()), path_(path) {}

    const QString& path() const { return path_; }

private:
    QString path_;
};

enum class IoAction { Read, Write };

// The error for a failed read or write of path, with the reason the file system gives, e.g.
// "E/A-Fehler beim Lesen von „/a/Styledat.txt“: Datei nicht gefunden."
IoError ioError(IoAction action, const QString& path, const QString& reason);
// The reason for a failed open of path, found by looking at the path as it is now.
QString openFailureReason(const QString& path, IoAction action);
// Why what is at path (a link followed) is no plain file: a folder, a device, a named pipe;
// empty for a plain file or where nothing is.
QString notPlainFileReason(const QString& path);

}  // namespace quillon
