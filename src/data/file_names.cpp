/*
 * Converts paths to the system's form, and names back to text for display.
 */
#include "data/file_names.h"

#include <QFile>
#include <QStringDecoder>

#include "data/code_page.h"

namespace quillon {

std::filesystem::path systemPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString readableName(const std::filesystem::path& name) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(name.native());
#else
    const QByteArrayView bytes(name.native().data(), static_cast<qsizetype>(name.native().size()));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    // One bad sequence sends the whole name through the 8-bit page: a lone byte 0xE4 is invalid
    // UTF-8 but reads as "ä" in Windows-1252.
    return utf8.hasError() ? CodePage::eightBit().toUnicode(bytes) : text;
#endif
}

}  // namespace quillon
