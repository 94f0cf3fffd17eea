#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "hotkey/file_list_box.h"

namespace quillon {
namespace {

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(FileList, MatchesWithoutRegardToCaseSortsAndLeavesOutFoldersAndHiddenFiles) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    for (const char* name : {"zeta.txt", "brief.Txt", "b.txt", "A.TXT", "Äpfel.txt", "a.txt", ".versteckt.txt",
                             "notiz.md", "alt.txt.bak", "txt"})
        touch(folder + QString::fromUtf8(name));
    QDir(folder).mkdir(QStringLiteral("ordner.txt"));
    QFile::link(folder + QStringLiteral("zeta.txt"), folder + QStringLiteral("verweis.txt"));
    QFile::link(folder + QStringLiteral("fehlt"), folder + QStringLiteral("kaputt.txt"));

    EXPECT_EQ(listMatchingFiles(folder, QStringLiteral("*.txt")),
              (QStringList{QStringLiteral("A.TXT"), QStringLiteral("a.txt"), QStringLiteral("Äpfel.txt"),
                           QStringLiteral("b.txt"), QStringLiteral("brief.Txt"), QStringLiteral("verweis.txt"),
                           QStringLiteral("zeta.txt")}));
    EXPECT_EQ(listMatchingFiles(folder, QStringLiteral("B*.TXT")),
              (QStringList{QStringLiteral("b.txt"), QStringLiteral("brief.Txt")}));
}

TEST(FileList, MissingFolderGivesAnEmptyList) {
    QTemporaryDir dir;
    EXPECT_TRUE(listMatchingFiles(dir.path() + QStringLiteral("/Mustertexte/"), QStringLiteral("*.txt")).isEmpty());
    touch(dir.path() + QStringLiteral("/datei"));
    EXPECT_TRUE(listMatchingFiles(dir.path() + QStringLiteral("/datei/"), QStringLiteral("*.txt")).isEmpty());
}

}  // namespace
}  // namespace quillon
