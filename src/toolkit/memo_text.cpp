/*
 * Converts line breaks between a memo widget and the program's CR LF texts, one function for each
 * direction.
 */
#include "toolkit/memo_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace quillon {

QString memoText(const QPlainTextEdit& memo, LineSeparator lineSeparator) {
    // The raw text marks paragraph ends with U+2029 and keeps no-break spaces, which toPlainText
    // would turn into blanks.
    QString text = memo.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    if (lineSeparator == LineSeparator::AsLineEnd)
        text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void setMemoText(QPlainTextEdit& memo, const QString& text) {
    QString widgetText = text;
    widgetText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo.setPlainText(widgetText);
}

}  // namespace quillon
