/*
 * Starts programs detached and opens web pages through Qt. startProgram checks folder, file,
 * permission and content in that order, so the first obstacle decides the error code, and only
 * then starts the process.
 */
#include "desktop/qt_launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace quillon {

namespace {

constexpr int kStarted = 42;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kOutOfMemory = 8;
constexpr int kBadFormat = 11;

// A program the system can start: an ELF binary or a script naming its interpreter.
bool isProgramImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than four bytes just gives a shorter head and fails the ELF comparison.
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7f" "ELF") || head.startsWith("#!");
}

}  // namespace

int QtLauncher::startProgram(const QString& program, const QString& folder) {
    const QFileInfo directory(folder);
    // QDir reads an empty path as the current directory, so an empty folder is refused before it
    // gets there.
    if (folder.isEmpty() || !directory.isDir())
        return kPathNotFound;
    // An absolute program path stays as it is; a relative one is put under folder.
    const QFileInfo file(QDir(folder).absoluteFilePath(program));
    if (!file.exists())
        return QFileInfo(file.absolutePath()).isDir() ? kFileNotFound : kPathNotFound;
    if (file.isDir() || !file.isReadable() || !file.isExecutable())
        return kAccessDenied;
    if (!isProgramImage(file.absoluteFilePath()))
        return kBadFormat;
    const bool started = QProcess::startDetached(file.absoluteFilePath(), {}, directory.absoluteFilePath());
    return started ? kStarted : kOutOfMemory;
}

bool QtLauncher::openWebPage(const QUrl& address) {
    return isWebAddress(address) && QDesktopServices::openUrl(address);
}

}  // namespace quillon
