/*
 * Checks that replaceFile swaps a file's content as a whole or leaves everything as it was. It
 * returns an empty string on success and otherwise the reason for the user, in German. After each
 * attempt the tests also list the folder, since a temporary file left behind would show up there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/file_replace.h"
#include "support/temp_folder.h"

namespace quillon {
namespace {

// Mode 0640 on Linux: a new file would hardly get it by default, so finding it afterwards means it
// was carried over.
constexpr auto kOwnerReadWrite_GroupRead = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

TEST(FileReplace, ReplacesTheWholeFileAndKeepsItsPermissions) {
    TempFolder folder;
    folder.put("a.txt", "a longer old content");
    ASSERT_TRUE(QFile::setPermissions(folder.path("a.txt"), kOwnerReadWrite_GroupRead));
    // What the system made of them (Windows knows only "read-only" or not).
    const auto permissions = modeBits(folder.path("a.txt"));

    EXPECT_EQ(replaceFile(folder.path("a.txt"), "new"), QString());

    // The new content is shorter than the old, so a rest of the old text would show here.
    EXPECT_EQ(folder.bytes("a.txt"), "new");
    EXPECT_EQ(modeBits(folder.path("a.txt")), permissions);
    EXPECT_EQ(folder.entries(), QStringList{"a.txt"});
}

TEST(FileReplace, WriteProtectedFileIsNotReplaced) {
    // No write bit at all: protected for the superuser as well.
    TempFolder folder;
    folder.put("a.txt", "old");
    ASSERT_TRUE(QFile::setPermissions(folder.path("a.txt"), kReadOnlyForAll));

    // The folder itself is still writable, and on Linux a rename over the file would succeed
    // there. The refusal therefore has to come from the file's own permissions.
    EXPECT_EQ(replaceFile(folder.path("a.txt"), "new"), "Die Datei ist schreibgeschützt");

    EXPECT_EQ(folder.bytes("a.txt"), "old");
    EXPECT_EQ(modeBits(folder.path("a.txt")), kReadOnlyForAll);
    EXPECT_EQ(folder.entries(), QStringList{"a.txt"});
}

#ifndef Q_OS_WIN  // a file size limit exists on Linux only
TEST(FileReplace, FailureHalfWayKeepsTheOldFileAndLeavesNoTemporaryFile) {
    TempFolder folder;
    folder.put("a.txt", "old");
    {
        // 4096 bytes against a limit of 100 make the write fail part of the way. The inner block
        // ends the limit before the checks that follow.
        const FileSizeLimit limit(100);
        // Any reason will do here; its wording is not checked.
        EXPECT_NE(replaceFile(folder.path("a.txt"), QByteArray(4096, 'n')), QString());
    }
    EXPECT_EQ(folder.bytes("a.txt"), "old");
    EXPECT_EQ(folder.entries(), QStringList{"a.txt"});
}
#endif

TEST(FileReplace, PathsThatCannotHoldTheFileFailWithTheirReason) {
    TempFolder folder;
    folder.put("plain", "x");
    ASSERT_TRUE(QDir(folder.slashed()).mkdir("folder"));
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {folder.path("missing/a.txt"), "Ordner nicht gefunden"},
        {folder.path("plain/a.txt"), "Ordner nicht gefunden"},  // fails for the superuser too
        {folder.path("folder"), "Das ist ein Ordner, keine Datei"},
    };
    // In "plain/a.txt" a file stands where a folder should be, which is reported like a missing
    // folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(replaceFile(c.path, "new"), c.reason);
    }
    EXPECT_EQ(folder.bytes("plain"), "x");
    // Hidden entries are included, so a temporary file with a leading dot would be noticed too.
    EXPECT_EQ(QDir(folder.path("folder")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(folder.entries(), (QStringList{"folder", "plain"}));
}

}  // namespace
}  // namespace quillon
