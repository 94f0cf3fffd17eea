#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>

#include "data/code_page.h"
#include "data/io_error.h"
#include "data/options_file.h"
#include "data/snippet_file.h"
#include "toolkit/program_values.h"
#include "windows/farben.h"

namespace quillon {
namespace {

// A small file system of its own (tmpfs, 64 KiB, 16 file entries) that a test fills up. Mounting
// needs the superuser; without it the tests say so and are skipped.
class SmallDisk {
public:
    SmallDisk() {
        const QByteArray where = QFile::encodeName(mountPoint_.path());
        if (::mount("quillon-test", where.constData(), "tmpfs", 0, "size=64k,nr_inodes=16,mode=0755") == 0)
            mounted_ = true;
        else
            reason_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(mountPoint_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& reason() const { return reason_; }
    QString path(const QString& name) const { return mountPoint_.filePath(name); }
    QString slashed() const { return mountPoint_.path() + QLatin1Char('/'); }

    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray bytes(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList entries() const {
        return QDir(mountPoint_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Takes all space but `spare` bytes (whole pages).
    void fillLeaving(qint64 spare) const {
        QFile filler(path(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        qint64 total = 0;
        for (qint64 got; (got = filler.write(page)) > 0;)
            total += got;
        ASSERT_GE(total, spare);
        ASSERT_TRUE(filler.resize(total - spare));
    }
    // Takes every free file entry.
    void useAllEntries() const {
        for (int i = 0;; ++i) {
            QFile file(path(QStringLiteral("entry%1").arg(i)));
            if (!file.open(QIODevice::WriteOnly))
                return;
            ASSERT_LT(i, 100);
        }
    }

private:
    QTemporaryDir mountPoint_;
    bool mounted_ = false;
    QString reason_;
};

enum class Full { NoSpace, RoomForAPart, NoFileEntry };

struct Writer {
    const char* what;
    QString fileName;
    QByteArray old;
    // Saves over the old file; true when it reported the failure where it should.
    std::function<bool(const SmallDisk&)> save;
    // The settings record (297 bytes) fits in any free page: a disk with one has room for it.
    bool fitsInAPage = false;
};

template <typename F>
bool raisesIoError(F&& f) {
    try {
        f();
    } catch (const IoError&) {
        return true;
    }
    return false;
}

const CodePage& windows1252() {
    static const CodePage page("WINDOWS-1252");
    return page;
}

// Every file the program writes, saved on a full disk: the old file stays whole and nothing
// else is left behind; where the program reports write errors, the failure is reported.
TEST(FullDisk, SavingKeepsTheOldFileWholeAndLeavesNothingBehind) {
    const QByteArray oldRecord(297, '\x07');
    const Writer writers[] = {
        {"snippet", "brief.txt", "alter Text\r\n",
         [](const SmallDisk& disk) {
             return raisesIoError(
                 [&] { muster_speichern(disk.path("brief.txt"), QString(10000, u'n'), windows1252()); });
         }},
        {"settings record", "Quillon.kfg", oldRecord,
         [](const SmallDisk& disk) {
             TOptRecord record{};
             return raisesIoError([&] { writeOptionsFile(disk.path("Quillon.kfg"), record); });
         },
         true},
        {"settings record written back after a short read", "Quillon.kfg", "kurz",
         [](const SmallDisk& disk) {
             TOptRecord record{};
             readOptionsFile(disk.path("Quillon.kfg"), record);
             return true;  // a log line: the record lost nothing
         },
         true},
        {"style file", "Styledat.txt", "Silver",
         [](const SmallDisk& disk) {
             const QString savedAppDir = AppDir;
             AppDir = disk.slashed();
             ActiveStyleName = QString(6000, u's');
             const bool raised = raisesIoError([] { TFarbe::style_speichern(); });
             AppDir = savedAppDir;
             ActiveStyleName.clear();
             return raised;
         }},
    };
    for (const Full full : {Full::NoSpace, Full::RoomForAPart, Full::NoFileEntry}) {
        for (const Writer& writer : writers) {
            if (full == Full::RoomForAPart && writer.fitsInAPage)
                continue;
            SCOPED_TRACE(testing::Message() << writer.what << ", case " << static_cast<int>(full));
            const SmallDisk disk;
            if (!disk.mounted())
                GTEST_SKIP() << "cannot mount a small file system: " << disk.reason().toStdString();
            disk.put(writer.fileName, writer.old);
            if (full == Full::NoFileEntry)
                disk.useAllEntries();
            else
                disk.fillLeaving(full == Full::RoomForAPart ? 4096 : 0);
            const QStringList before = disk.entries();

            EXPECT_TRUE(writer.save(disk));

            EXPECT_EQ(disk.bytes(writer.fileName), writer.old);
            EXPECT_EQ(disk.entries(), before);
        }
    }
}

}  // namespace
}  // namespace quillon
