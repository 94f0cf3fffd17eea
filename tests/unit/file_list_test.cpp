/*
 * Runs listMatchingFiles on real temporary folders and compares the names it returns, order
 * included. Covered are the choice of entries, the wildcard rules and folders that cannot be
 * listed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "hotkey/file_list_box.h"

namespace quillon {
namespace {

// Creates an empty file. A failed ASSERT leaves just this helper, not the calling test.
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
    // Its name matches the pattern, so only its being a folder can keep it out.
    QDir(folder).mkdir(QStringLiteral("ordner.txt"));
    QStringList expected{QStringLiteral("a.txt"), QStringLiteral("Äxte.txt"), QStringLiteral("b.txt"),
                         QStringLiteral("brief.Txt"), QStringLiteral("zeta.txt")};
#ifndef Q_OS_WIN  // names that differ in case alone, and symbolic links: Linux only
    // Differs from "a.txt" in case alone: both must be listed, in a fixed order with the capital
    // first.
    touch(folder + QStringLiteral("A.TXT"));
    QFile::link(folder + QStringLiteral("zeta.txt"), folder + QStringLiteral("verweis.txt"));
    // The link's target does not exist, so the name is left out, while the link to a real file
    // above is listed like a file.
    QFile::link(folder + QStringLiteral("fehlt"), folder + QStringLiteral("kaputt.txt"));
    expected = {QStringLiteral("A.TXT"),     QStringLiteral("a.txt"),       QStringLiteral("Äxte.txt"),
                QStringLiteral("b.txt"),     QStringLiteral("brief.Txt"),   QStringLiteral("verweis.txt"),
                QStringLiteral("zeta.txt")};
#endif

    EXPECT_EQ(listMatchingFiles(folder, QStringLiteral("*.txt")), expected);
    // Case is ignored in the pattern too, in the letter as well as in the ending.
    EXPECT_EQ(listMatchingFiles(folder, QStringLiteral("B*.TXT")),
              (QStringList{QStringLiteral("b.txt"), QStringLiteral("brief.Txt")}));
}

TEST(FileList, WildcardsMatchTheWholeNameWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool listed;
    };
    // "atxt" shows that the dot stands for itself, and "ß" that ? takes one character, not one
    // byte of UTF-8. In "xaab_ab.txt" the first b is not followed by ".txt", so the matcher must
    // go on to a later one. An empty pattern matches nothing.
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
        // A fresh folder for each case, so the result is either this one name or empty.
        QTemporaryDir dir;
        const QString name = QString::fromUtf8(c.name);
        touch(dir.path() + QLatin1Char('/') + name);
        const QStringList expected = c.listed ? QStringList{name} : QStringList{};
        // The folder is passed without a closing slash here and with one in the other tests; both
        // must work.
        EXPECT_EQ(listMatchingFiles(dir.path(), QString::fromUtf8(c.pattern)), expected) << c.pattern << " " << c.name;
    }
}

TEST(FileList, MissingFolderGivesAnEmptyList) {
    QTemporaryDir dir;
    EXPECT_TRUE(listMatchingFiles(dir.path() + QStringLiteral("/Mustertexte/"), QStringLiteral("*.txt")).isEmpty());
    // A plain file in the folder's place gives an empty list as well, not an error.
    touch(dir.path() + QStringLiteral("/datei"));
    EXPECT_TRUE(listMatchingFiles(dir.path() + QStringLiteral("/datei/"), QStringLiteral("*.txt")).isEmpty());
}

}  // namespace
}  // namespace quillon
