/*
 * Decides whether a request names a web page or a program, and answers in ShellExecuteW's codes,
 * above 32 meaning success. shellExecute first rejects foreign verbs, then tries the text as a web
 * address, and hands what is left to startProgram, which checks folder, file, permission and
 * content before it starts anything.
 */
#include "desktop/shell_execute.h"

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
constexpr int kNoAssociation = 31;

// A program the system can start: an ELF binary or a script naming its interpreter.
bool isProgramImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7f" "ELF") || head.startsWith("#!");
}

int startProgram(const QString& file, const QString& parameters, const QString& directory) {
    const QFileInfo folder(directory);
    if (directory.isEmpty() || !folder.isDir())
        return kPathNotFound;
    // "tool" with directory "/opt/a" becomes "/opt/a/tool"; an absolute path ignores directory
    // here, though directory must still exist.
    const QFileInfo program(QDir(directory).absoluteFilePath(file));
    // The folder tested here is the program's own, which differs from directory when file has a
    // path: "sub/tool" gives 3 if "sub" is missing, 2 if only "tool" is.
    if (!program.exists())
        return QFileInfo(program.absolutePath()).isDir() ? kFileNotFound : kPathNotFound;
    if (program.isDir() || !program.isReadable() || !program.isExecutable())
        return kAccessDenied;
    if (!isProgramImage(program.absoluteFilePath()))
        return kBadFormat;
    // No shell is involved: splitCommand only splits at spaces and honours double quotes, so -o
    // "my file" becomes two arguments, while wildcards and variables reach the program as written.
    const bool started = QProcess::startDetached(program.absoluteFilePath(), QProcess::splitCommand(parameters),
                                                 folder.absoluteFilePath());
    return started ? kStarted : kOutOfMemory;
}

}  // namespace

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// An empty verb counts as "open", in any letter case; every other verb gives 31.
int shellExecute(const QString& verb, const QString& file, const QString& parameters, const QString& directory) {
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return kNoAssociation;
    const QUrl url(file, QUrl::StrictMode);
    if (isWebAddress(url))
        return QDesktopServices::openUrl(url) ? kStarted : kNoAssociation;
    // Any other address kind (file:, mailto:, ...) is not handed anywhere.
    if (url.isValid() && url.scheme().size() > 1 && file.contains(QLatin1String("://")))
        return kNoAssociation;
    // The text is now taken as a program path, and the codes come from startProgram.
    return startProgram(file, parameters, directory);
}

}  // namespace quillon
