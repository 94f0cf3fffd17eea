#pragma once

#include <QString>

class QPlainTextEdit;

namespace quillon {

// What a line separator in the memo (Shift+Return in an editable one) becomes in its text.
enum class LineSeparator { Keep, AsLineEnd };

// A memo's text as the program keeps texts: every line break is CR LF. The widget keeps its own
// line breaks; the two meet only here, and every other character passes unchanged (no blank for
// a no-break space; a line separator only as asked).
QString memoText(const QPlainTextEdit& memo, LineSeparator lineSeparator = LineSeparator::Keep);
void setMemoText(QPlainTextEdit& memo, const QString& text);

}  // namespace quillon
