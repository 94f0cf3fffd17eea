/*
 * Checks which files a wildcard pattern finds in a folder, in what order they come and how their
 * names read. The tests build temporary folders on disk and compare whole lists from
 * listMatchingFiles, so a wrong order fails as well as a wrong name. An entry holds a readable
 * name and the file name that opens it: namesListed keeps the first alone, while the Linux test of
 * foreign bytes takes the second on to muster_lesen.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>

#include "data/code_page.h"
#include "data/file_names.h"
#include "data/snippet_file.h"
#include "hotkey/file_list_box.h"

namespace quillon {
namespace {

QStringList namesListed(const QString& folder, const QString& pattern) {
    QStringList names;
    for (const ListedFile& file : listMatchingFiles(folder, pattern))
        names.append(file.name);
    return names;
}

// A failed assertion leaves only this helper: the calling test goes on without the file.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(FileList, MatchesWithoutRegardToCaseSortsAndLeavesOutFoldersAndHiddenFiles) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // "Äxte" falls between "a." and "b." whether the collation weighs the dot or not.
    for (const char* name : {"zeta.txt", "brief.Txt", "b.txt", "Äxte.txt", "a.txt", ".versteckt.txt", "notiz.md",
                             "alt.txt.bak", "txt"})
        touch(folder + QString::fromUtf8(name));
    // The name fits "*.txt", so only its being a folder can keep it out.
    QDir(folder).mkdir(QStringLiteral("ordner.txt"));
    QStringList expected{QStringLiteral("a.txt"), QStringLiteral("Äxte.txt"), QStringLiteral("b.txt"),
                         QStringLiteral("brief.Txt"), QStringLiteral("zeta.txt")};
#ifndef Q_OS_WIN  // names that differ in case alone, and symbolic links: Linux only
    touch(folder + QStringLiteral("A.TXT"));
    // A link to a file is listed under its own name; the next one, whose target does not exist,
    // must be left out.
    QFile::link(folder + QStringLiteral("zeta.txt"), folder + QStringLiteral("verweis.txt"));
    QFile::link(folder + QStringLiteral("fehlt"), folder + QStringLiteral("kaputt.txt"));
    expected = {QStringLiteral("A.TXT"),     QStringLiteral("a.txt"),       QStringLiteral("Äxte.txt"),
                QStringLiteral("b.txt"),     QStringLiteral("brief.Txt"),   QStringLiteral("verweis.txt"),
                QStringLiteral("zeta.txt")};
#endif

    EXPECT_EQ(namesListed(folder, QStringLiteral("*.txt")), expected);
    EXPECT_EQ(namesListed(folder, QStringLiteral("B*.TXT")),
              (QStringList{QStringLiteral("b.txt"), QStringLiteral("brief.Txt")}));
}

TEST(FileList, WildcardsMatchTheWholeNameWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool listed;
    };
    // "ß" is two bytes in UTF-8 but one character for "?". For "*a*b.txt" the first "b" of
    // "xaab_ab.txt" is a false start, as "_" follows it: the second star has to stretch over
    // "ab_a" to reach the last "b". An empty pattern matches no file.
    const Case cases[] = {
        {"*.txt", "brief.TXT", true},     {"*.txt", ".txt.txt", false},  // hidden
        {"*.txt", "a.txt.bak", false},    {"*.txt", "atxt", false},
        {"*.txt", "a.b.txt", true},       {"?.txt", "ab.txt", false},
        {"?.txt", "ß.txt", true},         {"*Ä*.txt", "bär.txt", true},
        {"*a*b.txt", "xaab_ab.txt", true}, {"*a*b.txt", "xaab_a.txt", false},
        {"brief", "Brief", true},         {"brief", "Briefe", false},
        {"**", "x", true},                {"", "x", false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the list can hold this one name or nothing.
        QTemporaryDir dir;
        const QString name = QString::fromUtf8(c.name);
        touch(dir.path() + QLatin1Char('/') + name);
        const QStringList expected = c.listed ? QStringList{name} : QStringList{};
        EXPECT_EQ(namesListed(dir.path(), QString::fromUtf8(c.pattern)), expected) << c.pattern << " " << c.name;
    }
}

TEST(FileList, MissingFolderGivesAnEmptyList) {
    QTemporaryDir dir;
    EXPECT_TRUE(namesListed(dir.path() + QStringLiteral("/Mustertexte/"), QStringLiteral("*.txt")).isEmpty());
    // A plain file where the folder should be counts as no folder.
    touch(dir.path() + QStringLiteral("/datei"));
    EXPECT_TRUE(namesListed(dir.path() + QStringLiteral("/datei/"), QStringLiteral("*.txt")).isEmpty());
}

#ifndef Q_OS_WIN  // names are bytes on Linux only; Windows keeps them in UTF-16
// A snippet unpacked from a Windows zip or copied from a share has a name in Windows-1252 bytes:
// it is listed readably, and its own bytes open it.
TEST(FileList, NamesThatAreNoUtf8ReadAsWindows1252AndOpenByTheirBytes) {
    struct Case {
        const char* bytes;
        const char16_t* listed;
    };
    // The literals are split before "e" because it is a hex digit and would be taken into the
    // escape. In "Gr\xC3.txt" the dot cannot continue the sequence that C3 begins, so C3 reads as
    // "Ã".
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e.txt", u"Grüße.txt"},  // UTF-8
        {"Gr\xFC\xDF" "e.txt", u"Grüße.txt"},            // Windows-1252
        {"\x80 und \x84Zitat\x93.txt", u"€ und „Zitat“.txt"},
        {"Gr\xC3" ".txt", u"GrÃ.txt"},                      // UTF-8 cut short
        {"a\x81.txt", u"a\uFFFD.txt"},                     // a byte Windows-1252 leaves undefined
    };
    ASSERT_TRUE(CodePage::ansi().isUtf8()) << "the rings run in a UTF-8 locale";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        QTemporaryDir dir;
        // Built from the raw bytes, since a QString could not carry those that are no UTF-8 to the
        // disk unchanged.
        const std::filesystem::path fileName(c.bytes);
        std::ofstream(systemPath(dir.path()) / fileName, std::ios::binary) << "Hallo";
        const std::vector<ListedFile> files = listMatchingFiles(dir.path(), QStringLiteral("*.txt"));
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].name, QString::fromUtf16(c.listed));
        // The readable name does not always lead back to the file: U+FFFD no longer tells which
        // byte stood there.
        EXPECT_EQ(files[0].fileName, fileName);
        // The file holds "Hallo" without a line end; reading adds one.
        EXPECT_EQ(muster_lesen(systemPath(dir.path()) / files[0].fileName), QStringLiteral("Hallo\r\n"));
    }
}
#endif

}  // namespace
}  // namespace quillon
