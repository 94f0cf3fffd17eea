#pragma once

#include <QString>

class QPlainTextEdit;

namespace quillon {

// A memo's text as the program keeps texts: every line break is CR LF. The widget keeps its own
// line breaks; the two meet only here, and every other character passes unchanged (no blank for
// a no-break space, no line break for a line separator).
QString memoText(const QPlainTextEdit& memo);
void setMemoText(QPlainTextEdit& memo, const QString& text);

}  // namespace quillon
