#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <vector>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(replaceFile(c.path, "new"), c.reason);
    }
    EXPECT_EQ(folder.bytes("plain"), "x");
    EXPECT_EQ(QDir(folder.path("folder")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(folder.entries(), (QStringList{"folder", "plain"}));
}

#ifndef Q_OS_WIN  // devices and named pipes as Linux has them
// What is no plain file keeps its place: the rename would put a plain file there, in place of
// the device or the pipe a link points to. A link to a plain file has that file replaced.
TEST(FileReplace, NoPlainFileIsReplacedAndALinkToAPlainFileStaysALink) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const auto type = [&](const char* name) { return fs::symlink_status(folder.path(name).toStdString()).type(); };
    ASSERT_EQ(mkfifo(folder.path("pipe").toLocal8Bit().constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(folder.path("pipe"), folder.path("to-pipe")));
    folder.put("plain.txt", "old");
    ASSERT_TRUE(QFile::link(folder.path("plain.txt"), folder.path("to-plain")));
    struct Case {
        const char* name;
        QString reason;
    };
    std::vector<Case> cases = {
        {"pipe", "Das ist eine benannte Pipe, keine gewöhnliche Datei"},
        {"to-pipe", "Das ist eine benannte Pipe, keine gewöhnliche Datei"},
    };
    // A device of its own (the null device's numbers), where we may make one: never a real one.
    const bool withDevice = mknod(folder.path("device").toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (withDevice) {
        ASSERT_TRUE(QFile::link(folder.path("device"), folder.path("to-device")));
        cases.push_back({"device", "Das ist ein Gerät, keine gewöhnliche Datei"});
        cases.push_back({"to-device", "Das ist ein Gerät, keine gewöhnliche Datei"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replaceFile(folder.path(c.name), "new"), c.reason);
    }
    EXPECT_EQ(type("pipe"), fs::file_type::fifo);
    EXPECT_EQ(type("to-pipe"), fs::file_type::symlink);
    if (withDevice) {
        EXPECT_EQ(type("device"), fs::file_type::character);
        EXPECT_EQ(type("to-device"), fs::file_type::symlink);
    }

    EXPECT_EQ(replaceFile(folder.path("to-plain"), "new"), QString());
    EXPECT_EQ(type("to-plain"), fs::file_type::symlink);
    EXPECT_EQ(folder.bytes("plain.txt"), "new");
    EXPECT_EQ(folder.entries().size(), withDevice ? 6 : 4) << folder.entries().join(' ').toStdString();
}
#endif

}  // namespace
}  // namespace quillon
