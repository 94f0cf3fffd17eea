#include "data/code_page.h"

// What every platform's code page shares; the conversions themselves are in code_page_iconv.cpp
// (Linux) and code_page_win32.cpp (Windows).

namespace quillon {

QByteArray CodePage::nameForLocaleCodeSet(QByteArrayView codeSet) {
    const QByteArray upper = codeSet.toByteArray().toUpper();
    if (upper.isEmpty() || upper == "ANSI_X3.4-1968" || upper == "ASCII" || upper == "US-ASCII")
        return QByteArrayLiteral("UTF-8");
    return codeSet.toByteArray();
}

const CodePage& CodePage::eightBit() {
    static const CodePage windows1252(QByteArrayLiteral("WINDOWS-1252"));
    return ansi().isUtf8() ? windows1252 : ansi();
}

QString CodePage::toUnicode(QByteArrayView bytes) const {
    QString result(bytes.size(), Qt::Uninitialized);
    char16_t* begin = reinterpret_cast<char16_t*>(result.data());
    result.truncate(toUnicode(bytes, begin) - begin);
    return result;
}

}  // namespace quillon
