#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "data/code_page.h"
#include "data/io_error.h"
#include "data/options_file.h"
#include "data/snippet_file.h"
#include "support/temp_folder.h"
#include "toolkit/program_values.h"
#include "windows/farben.h"

namespace quillon {
namespace {

const CodePage& windows1252() {
    static const CodePage page("WINDOWS-1252");
    return page;
}

// The picker lists the snippet folder; by the time the user clicks a name, the file may be gone
// or may be something that gives no text. Reading it then gives the empty text at once: no
// error, no wait, nothing read without end.
TEST(SnippetGoneAfterListing, ReadsAsTheEmptyTextAtOnce) {
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
    } cases[] = {
        {"deleted", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
        {"replaced by a folder",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkdir(path));
         }},
        // Opening a named pipe waits for a writer that never comes.
        {"replaced by a named pipe",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
         }},
        // A device gives bytes without end.
        {"replaced by a link to a device",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
         }},
        // A link that leads back to itself cannot be opened, not even by the superuser.
        {"replaced by a link to itself",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::link(path, path));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.put("brief.txt", "Hallo\r\n");
        ASSERT_EQ(QDir(folder.slashed()).entryList({"*.txt"}, QDir::Files), QStringList{"brief.txt"});
        // A guard, not a timing: should the read wait for ever, the test ends with a failure.
        ::alarm(20);
        c.change(folder.path("brief.txt"));

        EXPECT_EQ(muster_lesen(folder.path("brief.txt"), windows1252()), QString());
        ::alarm(0);
    }
}

TEST(SnippetGoneAfterListing, UnreadableForUsReadsAsTheEmptyText) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file whatever its permissions";
    TempFolder folder;
    folder.put("brief.txt", "Hallo\r\n");
    ASSERT_TRUE(QFile::setPermissions(folder.path("brief.txt"), QFileDevice::WriteOwner));
    EXPECT_EQ(muster_lesen(folder.path("brief.txt"), windows1252()), QString());
}

// The style file is read at every start: a named pipe in its place is an error, not a wait.
TEST(StyleFileNotAPlainFile, IsAnErrorAtOnce) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("Styledat.txt")).constData(), 0644), 0);
    const QString savedAppDir = AppDir;
    AppDir = folder.slashed();
    // A guard, not a timing: should the read wait for ever, the test ends with a failure.
    ::alarm(20);
    try {
        TFarbe::style_lesen();
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), folder.path("Styledat.txt"));
    }
    ::alarm(0);
    AppDir = savedAppDir;
}

// Another program holds Quillon.kfg open, for reading and writing and under an exclusive lock.
// Locks on Linux bind only programs that ask for them, so the settings are read and saved as
// usual; the file is replaced as a whole, so what the other program writes afterwards through
// its handle goes to the old file and never into the new one.
TEST(OptionsFileHeldOpen, IsReadAndSavedWholeAndTheHolderCannotSpoilIt) {
    TempFolder folder;
    const QString kfg = folder.path("Quillon.kfg");
    TOptRecord stored{};
    stored.setTrayAtStart(1);
    stored.setVKey(0x4B);
    folder.put("Quillon.kfg", QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));

    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 3<>\"$1\"; flock -x 3; echo held; read line; printf kaputt >&3; echo done"),
                  QStringLiteral("sh"), kfg});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine(), "held\n");

    TOptRecord record{};
    readOptionsFile(kfg, record);
    EXPECT_EQ(record.trayAtStart(), 1);
    EXPECT_EQ(record.vKey(), 0x4B);

    record.setVKey(0x54);
    writeOptionsFile(kfg, record);
    holder.write("\n");
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.readAll(), "done\n");

    EXPECT_EQ(folder.bytes("Quillon.kfg"), QByteArray(reinterpret_cast<const char*>(&record), sizeof record));
    EXPECT_EQ(folder.entries(), QStringList{"Quillon.kfg"});
}

}  // namespace
}  // namespace quillon
