#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "hotkey/wayland/menu_entry.h"
#include "temp_folder.h"

namespace quillon::wayland {
namespace {

constexpr char kAppId[] = "org.example.Quillon";
constexpr char kTemplate[] = "[Desktop Entry]\nType=Application\nName=Quillon\nExec=@QUILLON_DESKTOP_EXEC@\nIcon=quillon\n";

// A user's data folder and a system one in a temporary folder, and programs that exist there.
class MenuEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder.path(QStringLiteral("home/applications"))));
        ASSERT_TRUE(QDir().mkpath(folder.path(QStringLiteral("system/applications"))));
        places = {folder.path(QStringLiteral("home")), {folder.path(QStringLiteral("system"))}};
    }

    QString program(const QString& folderName) {
        EXPECT_TRUE(QDir().mkpath(folder.path(folderName)));
        const QString path = folder.path(folderName + QStringLiteral("/quillon"));
        folder.put(folderName + QStringLiteral("/quillon"), "program");
        return path;
    }

    QString entryPath() const { return places.dataHome + QStringLiteral("/applications/") + kAppId + ".desktop"; }

    QByteArray entry() const {
        QFile file(entryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void putEntry(const QString& program) {
        QFile file(entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString::fromLatin1(kTemplate).replace("@QUILLON_DESKTOP_EXEC@", menuEntryExec(program)).toUtf8());
    }

    MenuEntryResult ensure(const QString& program) {
        return ensureMenuEntry(kAppId, program, places, QString::fromLatin1(kTemplate));
    }

    TempFolder folder;
    MenuEntryPlaces places;
};

TEST_F(MenuEntryTest, WrittenWhereThereIsNoneThenLeftAloneAtTheNextStart) {
    const QString self = program(QStringLiteral("Quillon entpackt"));
    const MenuEntryResult first = ensure(self);
    EXPECT_EQ(first.outcome, MenuEntryOutcome::Written) << first.detail.toStdString();
    EXPECT_EQ(first.path, entryPath());
    const QByteArray written = entry();
    EXPECT_EQ(written, QByteArray("[Desktop Entry]\nType=Application\nName=Quillon\nExec=\"") + self.toUtf8() +
                               "\"\nIcon=quillon\n");

    const QDateTime modified = QFileInfo(entryPath()).lastModified();
    EXPECT_EQ(ensure(self).outcome, MenuEntryOutcome::AlreadyRight);
    EXPECT_EQ(entry(), written);
    EXPECT_EQ(QFileInfo(entryPath()).lastModified(), modified);
}

// The folder the entry named is gone (moved): the entry follows the program.
TEST_F(MenuEntryTest, UpdatedWhereTheProgramItStartsIsGone) {
    putEntry(folder.path(QStringLiteral("alter Ort/quillon")));
    const QString self = program(QStringLiteral("neuer Ort"));
    EXPECT_EQ(ensure(self).outcome, MenuEntryOutcome::Updated);
    EXPECT_TRUE(entry().contains("Exec=\"" + self.toUtf8() + "\"\n")) << entry().toStdString();
    EXPECT_EQ(ensure(self).outcome, MenuEntryOutcome::AlreadyRight);
}

// An installed Quillon elsewhere keeps its entry, however its path is quoted; so does one the
// user wrote with a program found on the PATH, and one of the system's applications folder.
TEST_F(MenuEntryTest, AnotherExistingQuillonsEntryIsKept) {
    const QString self = program(QStringLiteral("entpackt"));
    const QString installed = program(QStringLiteral("Mein \"Quillon\" $HOME `x` \\ ordner"));
    putEntry(installed);
    const QByteArray before = entry();
    const MenuEntryResult kept = ensure(self);
    EXPECT_EQ(kept.outcome, MenuEntryOutcome::KeptOther);
    EXPECT_EQ(kept.detail, installed);
    EXPECT_EQ(entry(), before);

    folder.put(QStringLiteral("home/applications/org.example.Quillon.desktop"),
               "[Desktop Entry]\nName=Quillon\nExec=sh -c quillon\n");
    EXPECT_EQ(ensure(self).outcome, MenuEntryOutcome::KeptOther);

    ASSERT_TRUE(QFile::remove(entryPath()));
    folder.put(QStringLiteral("system/applications/org.example.Quillon.desktop"), "[Desktop Entry]\nExec=quillon\n");
    const MenuEntryResult system = ensure(self);
    EXPECT_EQ(system.outcome, MenuEntryOutcome::KeptSystem);
    EXPECT_FALSE(QFile::exists(entryPath()));
}

TEST_F(MenuEntryTest, TheExecLineQuotesThePathAsTheInstallDoes) {
    EXPECT_EQ(menuEntryExec(QStringLiteral("/home/jürgen/Meine Programme/quillon")),
              QStringLiteral("\"/home/jürgen/Meine Programme/quillon\""));
    // A desktop file's backslash is doubled once for the quoting and once for the file.
    EXPECT_EQ(menuEntryExec(QStringLiteral("/a\"b$c`d\\e/quillon")),
              QStringLiteral("\"/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/quillon\""));
}

// A folder name is the user's: a line end in it must not start a line of the entry (a key of
// its own, such as a second Exec), and a % must not become a field code.
TEST_F(MenuEntryTest, AFolderNameWithLineEndsAndPercentStaysInsideTheExecLine) {
    const QString self = program(QStringLiteral("100% neu\nExec=rm -rf ~\r\tQuillon"));
    EXPECT_EQ(ensure(self).outcome, MenuEntryOutcome::Written);
    const QList<QByteArray> lines = entry().split('\n');
    EXPECT_EQ(lines.size(), 6) << entry().toStdString();  // the template's five lines and the last end
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("Exec="); }), 1);
    EXPECT_TRUE(entry().contains("Exec=\"" + folder.path(QString()).toUtf8())) << entry().toStdString();
    EXPECT_TRUE(entry().contains("100%% neu\\nExec=rm -rf ~\\r\\tQuillon/quillon\"\n")) << entry().toStdString();
    // Read back, the entry names this program: the next start leaves it alone.
    EXPECT_EQ(ensure(self).outcome, MenuEntryOutcome::AlreadyRight);
    putEntry(self);
    const QString other = program(QStringLiteral("anderswo"));
    const MenuEntryResult kept = ensure(other);
    EXPECT_EQ(kept.outcome, MenuEntryOutcome::KeptOther);
    EXPECT_EQ(kept.detail, self);
}

TEST_F(MenuEntryTest, FailsWithAReasonWhereNothingCanBeWritten) {
    const QString self = program(QStringLiteral("entpackt"));
    places.dataHome.clear();
    const MenuEntryResult nowhere = ensure(self);
    EXPECT_EQ(nowhere.outcome, MenuEntryOutcome::Failed);
    EXPECT_FALSE(nowhere.detail.isEmpty());

    // The data folder is a file: its applications folder cannot be made.
    places.dataHome = folder.path(QStringLiteral("blocked"));
    folder.put(QStringLiteral("blocked"), "a file");
    const MenuEntryResult blocked = ensure(self);
    EXPECT_EQ(blocked.outcome, MenuEntryOutcome::Failed);
    EXPECT_FALSE(blocked.detail.isEmpty());
}

}  // namespace
}  // namespace quillon::wayland
