/*
 * Checks CodePage in both directions: bytes that do not decode become U+FFFD, characters that do
 * not encode become a question mark, and neither is an error. An unknown code page name, in
 * contrast, throws on construction.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/code_page.h"

using namespace Qt::StringLiterals;

namespace quillon {
namespace {

TEST(CodePage, Windows1252BytesComeBackExceptItsFiveUndefinedOnes) {
    const CodePage page("WINDOWS-1252");
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const QByteArray byte(1, static_cast<char>(b));
        const QString decoded = page.toUnicode(byte);
        ASSERT_EQ(decoded.size(), 1);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            EXPECT_EQ(decoded[0], QChar(0xFFFD));
            EXPECT_EQ(page.fromUnicode(decoded), "?");
        } else {
            EXPECT_EQ(page.fromUnicode(decoded), byte);
        }
    }
}

TEST(CodePage, CharactersACodePageLacksBecomeOneQuestionMarkEach) {
    const CodePage windows1252("WINDOWS-1252");
    const CodePage utf8("UTF-8");
    const QChar loneHigh(0xD83D), loneLow(0xDE00);
    // The emoji is two QChars, a surrogate pair, yet gives one question mark.
    EXPECT_EQ(windows1252.fromUnicode(u"a😀b"_s), "a?b");
    // Low before high is no pair, so each half counts alone. Even UTF-8 has no bytes for a lone
    // half, as the next line shows.
    EXPECT_EQ(windows1252.fromUnicode(QString("a") + loneLow + "b" + loneHigh), "a?b?");
    EXPECT_EQ(utf8.fromUnicode(QString("a") + loneHigh + "b"), "a?b");
}

TEST(CodePage, MultiByteCodeSetConvertsWholeSequences) {
    const CodePage eucJp("EUC-JP");
    const QByteArray nihongo = "\xC6\xFC\xCB\xDC\xB8\xEC";
    // Six bytes, two for each character.
    EXPECT_EQ(eucJp.toUnicode(nihongo), u"日本語"_s);
    EXPECT_EQ(eucJp.fromUnicode(u"日本語 €"_s), nihongo + " ?");
    // A lead byte without its partner, inside and at the end.
    EXPECT_EQ(eucJp.toUnicode("\xC6" " \xC6"), u"\uFFFD \uFFFD"_s);
}

TEST(CodePage, UnknownNameThrows) {
    EXPECT_THROW(CodePage("KEINE-CODEPAGE"), std::runtime_error);
}

TEST(CodePage, PlainAsciiLocaleCountsAsUtf8) {
    EXPECT_EQ(CodePage::nameForLocaleCodeSet("ANSI_X3.4-1968"), "UTF-8");  // C and POSIX
    EXPECT_EQ(CodePage::nameForLocaleCodeSet(""), "UTF-8");
    EXPECT_EQ(CodePage::nameForLocaleCodeSet("ISO-8859-15"), "ISO-8859-15");
    EXPECT_NO_THROW(CodePage::ansi().toUnicode("abc"));
}

}  // namespace
}  // namespace quillon
