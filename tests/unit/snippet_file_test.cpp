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
        {"lone CR inside a line", "a\rb\n", windows1252(), "ab\r\n"},
        {"doubled CR before LF", "a\r\r\nb", windows1252(), "a\r\nb\r\n"},
        {"only LF", "\n", windows1252(), "\r\n"},
        {"only CR: one empty line", "\r", windows1252(), "\r\n"},
        {"CR after the last LF", "a\n\r", windows1252(), "a\r\n\r\n"},
        {"empty lines", "\n\na\n\n", windows1252(), "\r\n\r\na\r\n\r\n"},
        {"Ctrl+Z in the second line", "eins\r\nzw\x1A" "ei\r\ndrei", windows1252(), "eins\r\nzw\r\n"},
        {"Ctrl+Z first", "\x1A" "abc", windows1252(), ""},
        {"Ctrl+Z right after LF", "a\n\x1A\n", windows1252(), "a\r\n"},
        {"many lines, 1252", manyLines, windows1252(), manyLinesText},
        {"many lines, UTF-8", manyLines + "\xC3", utf8(), manyLinesText + u"\uFFFD\r\n"_s},
        {"line without limit", longLine + "\r\nb", windows1252(), QString(longLine) + "\r\nb\r\n"},
        {"1252 umlauts", "Gr\xFC\xDF" "e \x80\r\n", windows1252(), u"Grüße €\r\n"_s},
        {"1252 undefined byte", "a\x81" "b", windows1252(), u"a\uFFFDb\r\n"_s},
        {"1252: UTF-8 mark and text byte for byte", "\xEF\xBB\xBF\xC3\xA4", windows1252(), u"ï»¿Ã¤\r\n"_s},
        {"UTF-8 text", "Gr\xC3\xBC\xC3\x9F" "e\n", utf8(), u"Grüße\r\n"_s},
        {"UTF-8 mark is a character", "\xEF\xBB\xBF" "A", utf8(), u"\uFEFFA\r\n"_s},
        {"UTF-8 CR inside a sequence: the line converts whole", "\xC3\r\xA4", utf8(), u"ä\r\n"_s},
        {"UTF-8 invalid byte", "a\xFF" "b", utf8(), u"a\uFFFDb\r\n"_s},
        {"UTF-8 sequence cut by LF: no carry-over", "a\xC3\n\xA4" "b", utf8(), u"a\uFFFD\r\n\uFFFDb\r\n"_s},
        {"UTF-8 long line", QByteArray("\xC3\xA4").repeated(100000), utf8(), QString(100000, u'ä') + "\r\n"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.put("t.txt", c.bytes);
        EXPECT_EQ(muster_lesen(folder.path("t.txt"), c.codePage), c.text);
    }
}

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
    EXPECT_EQ(folder.entries(), QStringList{"t.txt"});
}

TEST(MusterSpeichern, OpeningAndSavingUnchangedKeepsTheFile) {
    TempFolder folder;
    const QString path = folder.path("t.txt");
    for (const QByteArray& bytes : {QByteArray("eins\r\nzwei\r\n\r\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        folder.put("t.txt", bytes);
        for (int save = 0; save < 2; ++save)
            muster_speichern(path, muster_lesen(path, windows1252()), windows1252());
        EXPECT_EQ(folder.bytes("t.txt"), bytes);
    }
    // A file with LF line ends and no final line end gets CR LF once, then stays.
    folder.put("t.txt", "a\nb");
    muster_speichern(path, muster_lesen(path, windows1252()), windows1252());
    EXPECT_EQ(folder.bytes("t.txt"), "a\r\nb\r\n");
}

TEST(MusterSpeichern, MissingCharacterReadsBackAsItsSubstitute) {
    TempFolder folder;
    muster_speichern(folder.path("t.txt"), u"Ω"_s, windows1252());
    EXPECT_EQ(muster_lesen(folder.path("t.txt"), windows1252()), "?\r\n");
}

// A failed save raises the German error naming the file and leaves the folder as it was.
class MusterSpeichernFailure : public ::testing::Test {
protected:
    void expectFailure(const QString& path, const QString& reason) {
        const QStringList before = folder.entries();
        try {
            muster_speichern(path, "neu", windows1252());
            ADD_FAILURE() << "no IoError";
        } catch (const IoError& e) {
            EXPECT_EQ(QString::fromStdString(e.what()),
                      QStringLiteral("E/A-Fehler beim Schreiben von „%1“: %2.").arg(path, reason));
            EXPECT_EQ(e.path(), path);
        }
        EXPECT_EQ(folder.entries(), before);
    }

    TempFolder folder;
};

TEST_F(MusterSpeichernFailure, FolderMissing) {
    expectFailure(folder.path("fehlt/t.txt"), "Ordner nicht gefunden");
}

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
    const FileSizeLimit limit(10);
    const QStringList before = folder.entries();
    EXPECT_THROW(muster_speichern(path, QString(1000, u'n'), windows1252()), IoError);
    EXPECT_EQ(folder.bytes("t.txt"), "alt\r\n");
    EXPECT_EQ(folder.entries(), before);
}
#endif

}  // namespace
}  // namespace quillon
