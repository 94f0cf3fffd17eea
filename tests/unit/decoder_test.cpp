/*
 * Checks the base64 variant whose digits come from CodeAlphabet, including input that is cut
 * short, padded oddly or foreign to the alphabet. scramble builds the inputs from plain bytes, so
 * the expected results need no second decoder. DecodeString returns the decoded text and also
 * leaves a trimmed copy in the global DecodedText, which the next call overwrites.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

#include "shell/decoder.h"

namespace quillon {
namespace {

// A digit's place is its value, 0 to 63; the pad stands last, at 64, as in CodeAlphabet.
const QString kStandardAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");

// Scrambles bytes the way the program's texts are made: standard base64, each digit replaced
// by the one at the same place of CodeAlphabet.
QString scramble(const QByteArray& bytes) {
    QString text = QString::fromLatin1(bytes.toBase64());
    // toBase64 yields nothing outside kStandardAlphabet, so indexOf finds every character.
    for (QChar& c : text)
        c = CodeAlphabet[kStandardAlphabet.indexOf(c)];
    return text;
}

QChar pad() {
    return CodeAlphabet[64];
}

// A character listed twice would stand for two values and could not be decoded.
TEST(Decoder, AlphabetHas65DistinctCharacters) {
    ASSERT_EQ(CodeAlphabet.size(), 65);
    EXPECT_EQ(QSet<QChar>(CodeAlphabet.begin(), CodeAlphabet.end()).size(), 65);
}

TEST(Decoder, LengthsAndPads) {
    const QString abc = scramble("abc");  // four digits, no pad
    // Each digit carries 6 bits and only whole bytes come out: one digit gives none, two (12 bits)
    // give one, three (18 bits) give two. In the last case "a" ends in two pads, and the following
    // group is decoded all the same.
    const struct {
        const char* what;
        QString input;
        QString output;
    } cases[] = {
        {"empty", "", ""},
        {"one character", abc.left(1), ""},
        {"two characters", abc.left(2), "a"},
        {"three characters", abc.left(3), "ab"},
        {"four, last the pad", abc.left(3) + pad(), "ab"},
        {"four, third the pad, whatever the fourth", abc.left(2) + pad() + abc[3], "a"},
        {"a fifth character left over", abc + abc[0], "abc"},
        {"decoding goes on after a pad", scramble("a") + scramble("bc"), "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeString(c.input), c.output);
    }
}

TEST(Decoder, PadInTheFirstPlacesAndUnknownCharactersCountAsZero) {
    const QString zero(1, CodeAlphabet[0]);
    const QString abc = scramble("abc");
    EXPECT_EQ(DecodeString(QString(2, pad()) + abc.mid(2)), DecodeString(zero + zero + abc.mid(2)));
    EXPECT_EQ(DecodeString("!" + abc.mid(1)), DecodeString(zero + abc.mid(1)));
    // Four digits of value zero are 24 bits, hence three NUL characters and not an empty text.
    EXPECT_EQ(DecodeString("!!!!"), QString(3, QChar(0)));
}

TEST(Decoder, DecodedTextIsTrimmedOfBlanksAndControlsAtBothEndsOnly) {
    // The explicit length keeps the NULs, at which a plain C string would end. The return value
    // stays untrimmed; DecodedText loses both ends but keeps the NUL and blank between x and y.
    const QByteArray raw("\0 \t x\0 y \n\0", 11);
    EXPECT_EQ(DecodeString(scramble(raw)), QString::fromLatin1(raw));
    EXPECT_EQ(DecodedText, QString::fromLatin1(QByteArray("x\0 y", 4)));

    // Empty input must clear what the previous call left in DecodedText.
    DecodeString("");
    EXPECT_EQ(DecodedText, QString());
}

TEST(Decoder, StandardAlphabetDecodesStandardBase64) {
    QByteArray bytes;
    for (int length = 0; length < 40; ++length) {
        SCOPED_TRACE(length);
        // The array grows by one byte per round, so all three remainders of the length by 3, and
        // with them all paddings, occur. The values soon pass 0x7F: 41, 114, 187.
        bytes.append(static_cast<char>((length * 73 + 41) & 0xFF));
        const QString expected = QString::fromLatin1(bytes);
        EXPECT_EQ(decodeWithAlphabet(QString::fromLatin1(bytes.toBase64()), kStandardAlphabet), expected);
        EXPECT_EQ(decodeWithAlphabet(QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals)),
                                     kStandardAlphabet),
                  expected);
        EXPECT_EQ(DecodeString(scramble(bytes)), expected);
    }
}

TEST(Decoder, StoredTextsDecodeToPrintableLines) {
    // Printable in Latin-1: 0x20 to 0x7E and 0xA0 to 0xFF, leaving out both control ranges.
    const auto isPrintable = [](QChar c) {
        return c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() < 0xA0) && c.unicode() <= 0xFF;
    };
    QStringList decoded;
    for (const QString& scrambled : ScrambledStatusTexts)
        decoded << DecodeString(scrambled);
    for (const QString& scrambled : ScrambledAuthorTexts)
        decoded << DecodeString(scrambled);
    for (const QString& text : decoded) {
        SCOPED_TRACE(text.toStdString());
        // all_of also holds for an empty text, so the length has to be checked separately.
        EXPECT_GT(text.size(), 10);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), isPrintable));
    }
    EXPECT_TRUE(decoded[0].startsWith("Quillon"));
}

}  // namespace
}  // namespace quillon
