#include "data/snippet_file.h"

#include <QFile>

#include "data/code_page.h"
#include "data/io_error.h"

namespace quillon {

QString muster_lesen(const QString& path) {
    return muster_lesen(path, CodePage::ansi());
}

QString muster_lesen(const QString& path, const CodePage& codePage) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const qsizetype end = bytes.indexOf('\x1A');
    if (end >= 0)
        bytes.truncate(end);
    QString result;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0)
            lf = bytes.size();
        QByteArray line = bytes.mid(start, lf - start);
        line.replace("\r", "");
        result += codePage.toUnicode(line);
        result += QStringLiteral("\r\n");
        start = lf + 1;
    }
    return result;
}

void muster_speichern(const QString& path, const QString& text) {
    muster_speichern(path, text, CodePage::ansi());
}

void muster_speichern(const QString& path, const QString& text, const CodePage& codePage) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ioError(IoAction::Write, path, openFailureReason(path, IoAction::Write));
    file.write(codePage.fromUnicode(text));
    file.write("\r\n");
}

}  // namespace quillon
