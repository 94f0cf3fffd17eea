#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/code_page.h"
#include "data/io_error.h"
#include "data/snippet_file.h"
#include "support/temp_folder.h"

using namespace Qt::StringLiterals;

namespace quillon {
namespace {

// The case tables hold references to the page, so it is static and outlives them.
const CodePage& windows1252() {
    static const CodePage page("WINDOWS-1252");
    return page;
}

const CodePage& utf8() {
    static const CodePage page("UTF-8");
    return page;
}

struct ReadCase {
    const char* what;
    QByteArray bytes;
    const CodePage& codePage;
    QString text;
};

TEST(MusterLesen, ReadingRules) {
    const QByteArray longLine(200000, 'x');
    // Many line ends at every place of an 8-byte word.
    const QByteArray manyLines = QByteArray("ab\ncd\n\n\r\nxyz\n").repeated(51);
    const QString manyLinesText = QString("ab\r\ncd\r\n\r\n\r\nxyz\r\n").repeated(51);
    const ReadCase cases[] = {
        {"empty file", "", windows1252(), ""},
        {"no line end", "abc", windows1252(), "abc\r\n"},
        {"LF and CR LF", "a\nb\r\n", windows1252(), "a\r\nb\r\n"},
        {"lone CR: old Mac line ends", "a\rb\rc", windows1252(), "a\r\nb\r\nc\r\n"},
        {"lone CR, lone LF and CR LF alike", "a\rb\nc\r\nd\r", windows1252(), "a\r\nb\r\nc\r\nd\r\n"},
        {"CR CR LF: two line ends", "a\r\r\nb", windows1252(), "a\r\n\r\nb\r\n"},
        {"LF CR: two line ends", "a\n\rb", windows1252(), "a\r\n\r\nb\r\n"},
        {"only LF", "\n", windows1252(), "\r\n"},
        {"only CR: one empty line", "\r", windows1252(), "\r\n"},
        {"CR after the last LF", "a\n\r", windows1252(), "a\r\n\r\n"},
        {"empty lines", "\n\na\n\n", windows1252(), "\r\n\r\na\r\n\r\n"},
        {"Ctrl+Z in the second line", "eins\r\nzw\x1A" "ei\r\ndrei", windows1252(), "eins\r\nzw\r\n"},
        {"Ctrl+Z first", "\x1A" "abc", windows1252(), ""},
        {"Ctrl+Z right after LF", "a\n\x1A\n", windows1252(), "a\r\n"},
        {"many lines, 1252", manyLines, windows1252(), manyLinesText},
        {"many lines, UTF-8", manyLines, utf8(), manyLinesText},
        {"line without limit", longLine + "\r\nb", windows1252(), QString(longLine) + "\r\nb\r\n"},
        {"1252 umlauts", "Gr\xFC\xDF" "e \x80\r\n", windows1252(), u"Grüße €\r\n"_s},
        {"1252 undefined byte", "a\x81" "b", windows1252(), u"a\uFFFDb\r\n"_s},
        {"UTF-8 text", "Gr\xC3\xBC\xC3\x9F" "e\n", utf8(), u"Grüße\r\n"_s},
        {"lone CRs, UTF-8", "Gr\xC3\xBC\xC3\x9F" "e\rK\xC3\xB6ln\r", utf8(), u"Grüße\r\nKöln\r\n"_s},
        {"many lone CRs, UTF-8", QByteArray("ab\rcd\r\r").repeated(37), utf8(), QString("ab\r\ncd\r\n\r\n").repeated(37)},
        {"UTF-8 long line", QByteArray("\xC3\xA4").repeated(100000), utf8(), QString(100000, u'ä') + "\r\n"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.put("t.txt", c.bytes);
        EXPECT_EQ(muster_lesen(folder.path("t.txt"), c.codePage), c.text);
    }
}

// One text as each editor saves it.
const QString kGerman = u"Sehr geehrte Frau Müller,\r\nGrüße aus Köln\r\n"_s;
const QByteArray kGermanUtf8 = "Sehr geehrte Frau M\xC3\xBCller,\r\nGr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\r\n";
// The byte FC cannot occur in UTF-8, so this file falls back to Windows-1252.
const QByteArray kGerman1252 = "Sehr geehrte Frau M\xFCller,\r\nGr\xFC\xDF" "e aus K\xF6ln\r\n";
const QString kSymbols = u"5 € · © ® ™ ± ° § ½ µ\r\n"_s;
const QByteArray kSymbols1252 = "5 \x80 \xB7 \xA9 \xAE \x99 \xB1 \xB0 \xA7 \xBD \xB5\r\n";
const QString kQuotes = u"„Zitat“ ‚halb‘ »so« – lang — …\r\n"_s;
// It begins with 84, which in UTF-8 can only continue a sequence, so the check for UTF-8 fails at
// the first byte.
const QByteArray kQuotes1252 = "\x84Zitat\x93 \x82halb\x91 \xBBso\xAB \x96 lang \x97 \x85\r\n";

// The encoding is decided per file; the same file reads the same where the system's code page
// is UTF-8 (Linux) and where it is Windows-1252 (a German Windows).
struct EncodingCase {
    const char* what;
    QByteArray bytes;
    QString text;
};

template <std::size_t N>
void expectReadAlikeOnBothSystems(const EncodingCase (&cases)[N]) {
    TempFolder folder;
    for (const auto& c : cases) {
        folder.put("t.txt", c.bytes);
        for (const CodePage* system : {&utf8(), &windows1252()}) {
            SCOPED_TRACE(std::string(c.what) + ", system " + system->name().toStdString());
            EXPECT_EQ(muster_lesen(folder.path("t.txt"), *system), c.text);
        }
    }
}

TEST(MusterLesen, EachFileInTheEncodingItWasWrittenIn) {
    const QByteArray mark = "\xEF\xBB\xBF";
    const EncodingCase cases[] = {
        {"German, UTF-8", kGermanUtf8, kGerman},
        {"German, UTF-8 with the mark", mark + kGermanUtf8, kGerman},
        {"German, Windows-1252", kGerman1252, kGerman},
        {"symbols, UTF-8", kSymbols.toUtf8(), kSymbols},
        {"symbols, UTF-8 with the mark", mark + kSymbols.toUtf8(), kSymbols},
        {"symbols, Windows-1252", kSymbols1252, kSymbols},
        {"quotes, UTF-8", kQuotes.toUtf8(), kQuotes},
        {"quotes, UTF-8 with the mark", mark + kQuotes.toUtf8(), kQuotes},
        {"quotes, Windows-1252", kQuotes1252, kQuotes},
        {"beyond the BMP, LF line ends", "Gru\xC3\x9F \xF0\x9F\x98\x80\nx", u"Gruß 😀\r\nx\r\n"_s},
        {"pure ASCII", "Hallo\r\nWelt", u"Hallo\r\nWelt\r\n"_s},
        {"pure ASCII with the mark", mark + "Hallo", u"Hallo\r\n"_s},
        {"only the mark", mark, ""},
        {"the mark and Ctrl+Z", mark + "\x1A" "abc", ""},
        {"the mark and one line end", mark + "\r\n", "\r\n"},
        {"the mark later on is a character", "a" + mark + "b", u"a\uFEFFb\r\n"_s},
        {"marked but not UTF-8: undecodable bytes", mark + "Gr\xFC\xDF" "e", u"Gr\uFFFD\uFFFDe\r\n"_s},
        {"1252 that is valid UTF-8 reads as UTF-8", "\xC3\xBC", u"ü\r\n"_s},
        {"UTF-8 cut short at the end: Windows-1252", "Gr\xC3\xBC\xC3", u"GrÃ¼Ã\r\n"_s},
        {"Ctrl+Z inside a sequence cuts it short", "Gr\xC3\xBC" "e\xC3\x1A\x9F", u"GrÃ¼eÃ\r\n"_s},
        {"Ctrl+Z padding after UTF-8", kGermanUtf8 + QByteArray(100, '\x1A'), kGerman},
        {"CR inside a sequence ends the line: Windows-1252", "\xC3\r\xA4", u"Ã\r\n¤\r\n"_s},
        {"sequence cut by LF: Windows-1252", "a\xC3\n\xA4" "b", u"aÃ\r\n¤b\r\n"_s},
        {"overlong form: Windows-1252", "\xC0\xAF!", u"À¯!\r\n"_s},
        {"encoded surrogate: Windows-1252", "\xED\xA0\x80", u"í\u00A0€\r\n"_s},
        {"beyond U+10FFFF: Windows-1252", "\xF4\x90\x80\x80", u"ô\uFFFD€€\r\n"_s},
        {"1252 bytes it leaves undefined", "a\x81" "b\x9D", u"a\uFFFDb\uFFFD\r\n"_s},
        {"UTF-8 late in a long ASCII line", QByteArray(1000, 'x') + "\xC3\xA4", QString(1000, u'x') + u"ä\r\n"_s},
        {"1252 late in a long UTF-8 line", QByteArray("\xC3\xA4").repeated(500) + "\xE4",
         QString("Ã¤").repeated(500) + u"ä\r\n"_s},
    };
    expectReadAlikeOnBothSystems(cases);
}

// Windows Notepad's "Unicode" (UTF-16 LE) and "Unicode big endian", behind their byte-order mark:
// read like UTF-8 on any system, the mark left out.
TEST(MusterLesen, Utf16BehindItsByteOrderMark) {
    const auto le = [](const QString& text) {
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    const auto be = [](const QString& text) {
        QByteArray bytes("\xFE\xFF");
        for (const QChar c : text) {
            bytes += static_cast<char>(c.unicode() >> 8);
            bytes += static_cast<char>(c.unicode() & 0xFF);
        }
        return bytes;
    };
    const EncodingCase cases[] = {
        {"German, LE", le(kGerman), kGerman},
        {"German, BE", be(kGerman), kGerman},
        {"beyond the BMP, lone CR and LF line ends, no line end at the end", le(u"Gruß 😀\rx\ny"_s),
         u"Gruß 😀\r\nx\r\ny\r\n"_s},
        {"only the mark", "\xFF\xFE", ""},
        {"Ctrl+Z ends the text", le(u"eins\r\nzw\x1A" "ei"_s), u"eins\r\nzw\r\n"_s},
        {"U+011A holds the byte 0x1A and is no Ctrl+Z", le(u"Ěa"_s), u"Ěa\r\n"_s},
        {"U+0D0A holds CR and LF bytes and is no line end", be(u"\u0D0Ab"_s), u"\u0D0Ab\r\n"_s},
        {"lone halves of surrogate pairs", le(u"a"_s + QChar(0xD83D) + u"b"_s + QChar(0xDE00)), u"a\uFFFDb\uFFFD\r\n"_s},
        {"odd last byte", le(u"ab"_s) + "c", u"ab\uFFFD\r\n"_s},
        {"UTF-8 mark then the UTF-16 one: UTF-8", "\xEF\xBB\xBF\xFF\xFE" "a", u"\uFFFD\uFFFDa\r\n"_s},
    };
    expectReadAlikeOnBothSystems(cases);
}

// Where the system's code page is neither, what is not UTF-8 is read in it.
TEST(MusterLesen, OtherSystemCodePagesReadWhatIsNotUtf8) {
    // C6 FC is a valid pair in EUC-JP, but in UTF-8 C6 needs a continuation byte from 80 to BF
    // behind it. Valid UTF-8 still goes first, as the German text shows.
    const CodePage eucJp("EUC-JP");
    TempFolder folder;
    folder.put("t.txt", "\xC6\xFC\xCB\xDC\r\n");
    EXPECT_EQ(muster_lesen(folder.path("t.txt"), eucJp), u"日本\r\n"_s);
    folder.put("t.txt", kGermanUtf8);
    EXPECT_EQ(muster_lesen(folder.path("t.txt"), eucJp), kGerman);
}

// Neither a missing file nor a folder of that name raises an error, so a caller cannot tell them
// from an empty file.
TEST(MusterLesen, WhatCannotBeReadGivesTheEmptyText) {
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.slashed()).mkdir("folder.txt"));
    EXPECT_EQ(muster_lesen(folder.path("deleted.txt"), windows1252()), QString());
    EXPECT_EQ(muster_lesen(folder.path("folder.txt"), windows1252()), QString());
}

struct WriteCase {
    const char* what;
    QString text;
    const CodePage& codePage;
    QByteArray bytes;
};

// Line ends inside the text are not converted, so "a\n" gains a full CR LF behind its LF. A
// character missing from the code page becomes one question mark, even if it takes two UTF-16
// units like the smiley.
TEST(MusterSpeichern, WritingRules) {
    const WriteCase cases[] = {
        {"one letter", "x", windows1252(), "x\r\n"},
        {"empty text", "", windows1252(), "\r\n"},
        {"ends with CR LF: nothing added", "a\r\nb\r\n", windows1252(), "a\r\nb\r\n"},
        {"own line ends as they are", "a\nb\rc", windows1252(), "a\nb\rc\r\n"},
        {"ends with LF only", "a\n", windows1252(), "a\n\r\n"},
        {"1252", u"Grüße €"_s, windows1252(), "Gr\xFC\xDF" "e \x80\r\n"},
        {"1252 lacks them", u"Ω😀x"_s, windows1252(), "??x\r\n"},
        {"UTF-8", u"Grüße 😀"_s, utf8(), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\r\n"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        muster_speichern(folder.path("t.txt"), c.text, c.codePage);
        EXPECT_EQ(folder.bytes("t.txt"), c.bytes);
    }
    // Repeated saves leave no temporary file behind.
    EXPECT_EQ(folder.entries(), QStringList{"t.txt"});
}

TEST(MusterSpeichern, OpeningAndSavingUnchangedKeepsTheFile) {
    TempFolder folder;
    const QString path = folder.path("t.txt");
    for (const QByteArray& bytes : {QByteArray("eins\r\nzwei\r\n\r\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        folder.put("t.txt", bytes);
        // Saving twice would show a line end that is added again with each save.
        for (int save = 0; save < 2; ++save)
            muster_speichern(path, muster_lesen(path, windows1252()), windows1252());
        EXPECT_EQ(folder.bytes("t.txt"), bytes);
    }
    // A file with LF line ends and no final line end gets CR LF once, then stays.
    folder.put("t.txt", "a\nb");
    muster_speichern(path, muster_lesen(path, windows1252()), windows1252());
    EXPECT_EQ(folder.bytes("t.txt"), "a\r\nb\r\n");
}

// The loss is final: the file holds a plain question mark, and nothing in it recalls the Ω.
TEST(MusterSpeichern, MissingCharacterReadsBackAsItsSubstitute) {
    TempFolder folder;
    muster_speichern(folder.path("t.txt"), u"Ω"_s, windows1252());
    EXPECT_EQ(muster_lesen(folder.path("t.txt"), windows1252()), "?\r\n");
}

// A failed save raises the German error naming the file and leaves the folder as it was.
class MusterSpeichernFailure : public ::testing::Test {
protected:
    void expectFailure(const QString& path, const QString& reason) {
        // The listing is taken before the save, so a leftover temporary file or a newly made
        // folder shows up in the comparison at the end.
        const QStringList before = folder.entries();
        try {
            muster_speichern(path, "neu", windows1252());
            // Reached only when the save returns normally, which counts as a failure here.
            ADD_FAILURE() << "no IoError";
        } catch (const IoError& e) {
            EXPECT_EQ(QString::fromStdString(e.what()),
                      QStringLiteral("E/A-Fehler beim Schreiben von „%1“: %2.").arg(path, reason));
            // The path is kept in the error as it was passed in, apart from the message text.
            EXPECT_EQ(e.path(), path);
        }
        EXPECT_EQ(folder.entries(), before);
    }

    TempFolder folder;
};

TEST_F(MusterSpeichernFailure, FolderMissing) {
    expectFailure(folder.path("fehlt/t.txt"), "Ordner nicht gefunden");
}

// The save must not get round the protection by putting a new file in place of the old one: both
// content and permission bits are compared.
TEST_F(MusterSpeichernFailure, WriteProtectedFileStaysAsItWas) {
    folder.put("t.txt", "alt\r\n");
    ASSERT_TRUE(QFile::setPermissions(folder.path("t.txt"), kReadOnlyForAll));
    expectFailure(folder.path("t.txt"), "Die Datei ist schreibgeschützt");
    EXPECT_EQ(folder.bytes("t.txt"), "alt\r\n");
    EXPECT_EQ(modeBits(folder.path("t.txt")), kReadOnlyForAll);
}

#ifndef Q_OS_WIN  // a file size limit exists on Linux only
TEST_F(MusterSpeichernFailure, WriteBrokenOffHalfWayKeepsTheOldFile) {
    folder.put("t.txt", "alt\r\n");
    const QString path = folder.path("t.txt");
    // The new text needs 1002 bytes with its line end, so the write breaks off after it has begun.
    // The old content must still be whole then.
    const FileSizeLimit limit(10);
    const QStringList before = folder.entries();
    EXPECT_THROW(muster_speichern(path, QString(1000, u'n'), windows1252()), IoError);
    EXPECT_EQ(folder.bytes("t.txt"), "alt\r\n");
    EXPECT_EQ(folder.entries(), before);
}
#endif

}  // namespace
}  // namespace quillon
