#include <gtest/gtest.h>

#include "data/code_page.h"

using namespace Qt::StringLiterals;

namespace quillon {
namespace {

// Windows fills the holes of its code pages with characters of its own (the C1 control of the
// same number, or one of the private use area); Quillon reads them as undecodable, as on Linux.
TEST(WindowsCodePage, UndefinedBytesDecodeAsReplacementAndComeBackAsQuestionMarks) {
    const struct {
        const char* page;
        QByteArray undefinedBytes;
        QByteArray definedBytes;
        QString definedText;
    } cases[] = {
        {"CP1252", "\x81\x8D\x8F\x90\x9D", "\x80\x9F\xE4", u"€Ÿä"_s},
        {"WINDOWS-1253", "\xAA\xD2\xFF", "\xC1\xE4", u"Αδ"_s},
        {"1250", "\x81\x83\x88\x90\x98", "\x8A\xB9", u"Šą"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const CodePage page(c.page);
        EXPECT_EQ(page.toUnicode(c.undefinedBytes), QString(c.undefinedBytes.size(), QChar(0xFFFD)));
        EXPECT_EQ(page.fromUnicode(page.toUnicode(c.undefinedBytes)), QByteArray(c.undefinedBytes.size(), '?'));
        EXPECT_EQ(page.toUnicode(c.definedBytes), c.definedText);
        EXPECT_EQ(page.fromUnicode(c.definedText), c.definedBytes);
    }
}

// Windows' own conversion would give a similar-looking character ("best fit") or two "?" for a
// character beyond the BMP; Quillon writes one "?" per character the page lacks.
TEST(WindowsCodePage, NoLookAlikesAndOneQuestionMarkPerCharacter) {
    const CodePage windows1252("WINDOWS-1252");
    EXPECT_EQ(windows1252.fromUnicode(u"ĀāŁ∞😀"_s), "?????");
    const CodePage shiftJis("SHIFT_JIS");
    EXPECT_EQ(shiftJis.fromUnicode(u"日本😀é"_s), "\x93\xFA\x96\x7B??");
}

TEST(WindowsCodePage, ShiftJisDecodesPairsAndReplacesBrokenOnes) {
    const CodePage shiftJis("CP932");
    EXPECT_EQ(shiftJis.toUnicode("\x93\xFA\x96\x7B" "a"), u"日本a"_s);
    // A lead byte without a valid partner, inside and at the end.
    EXPECT_EQ(shiftJis.toUnicode("\x93" "\x7F" "b\x96"), u"\uFFFD\x7F" "b\uFFFD"_s);
}

TEST(WindowsCodePage, TheAnsiCodePageIsTheSystemsOne) {
    const QByteArray name = CodePage::ansi().name();
    EXPECT_TRUE(name == "UTF-8" || name.startsWith("WINDOWS-")) << name.constData();
    EXPECT_EQ(CodePage::ansi().toUnicode("Gruss"), u"Gruss"_s);
}

}  // namespace
}  // namespace quillon
