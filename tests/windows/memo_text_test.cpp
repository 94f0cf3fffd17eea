/*
 * Checks that text put into a plain text edit reads back unchanged. One edit serves all the texts,
 * so each round also shows that nothing of the previous text stays behind.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "toolkit/memo_text.h"

namespace quillon {
namespace {

TEST(MemoText, KeepsCrLfLineEndsAndEveryOtherCharacter) {
    const QString texts[] = {
        QString(),
        QStringLiteral("\r\n"),
        QStringLiteral("eins\r\n\r\nzwei\r\n"),
        QStringLiteral("ohne Zeilenende"),
        // no-break space, line separator, tab, NUL, a surrogate pair
        QStringLiteral("10\u00A0€\u2028x\ty") + QChar(0) + QStringLiteral("z \U0001F600\r\n"),
    };
    QPlainTextEdit memo;
    for (const QString& text : texts) {
        setMemoText(memo, text);
        EXPECT_EQ(memoText(memo), text) << text.toStdString();
    }
}

}  // namespace
}  // namespace quillon
