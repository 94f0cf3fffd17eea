#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstring>
#include <filesystem>
#include <vector>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include "data/io_error.h"
#include "data/options_file.h"
#include "support/temp_folder.h"
#include "toolkit/program_values.h"
#include "windows/unit3_options.h"

namespace quillon {
namespace {

constexpr qsizetype kRecordSize = sizeof(TOptRecord);

// The seeds 3 and 100 used below differ by 97 modulo 256, so two patterns never agree at the same
// index: byte 0 is 3 in one and 100 in the other.
QByteArray pattern(qsizetype size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

QByteArray bytesOf(const TOptRecord& record) {
    return QByteArray(reinterpret_cast<const char*>(&record), kRecordSize);
}

// Copies a full record, so the bytes passed in must be at least kRecordSize long.
TOptRecord recordOf(const QByteArray& bytes) {
    TOptRecord record;
    std::memcpy(&record, bytes.constData(), kRecordSize);
    return record;
}

// A record in memory and a file whose bytes differ from it everywhere, so that every byte
// shows where it came from.
class OptionsFileTest : public ::testing::Test {
protected:
    QString kfg() const { return folder.path("Quillon.kfg"); }

    TempFolder folder;
    const QByteArray inMemory = pattern(kRecordSize, 3);
    const QByteArray inFile = pattern(400, 100);
    // Built from inMemory, so it has to be declared after it: members are initialized in order of
    // declaration.
    TOptRecord record = recordOf(inMemory);
};

TEST_F(OptionsFileTest, MissingFileIsCreatedFromTheRecord) {
    readOptionsFile(kfg(), record);

    EXPECT_EQ(bytesOf(record), inMemory);
    EXPECT_EQ(folder.bytes("Quillon.kfg"), inMemory);
    EXPECT_EQ(folder.entries(), QStringList{"Quillon.kfg"});
}

TEST_F(OptionsFileTest, ShortFileFillsTheStartOfTheRecordAndIsWrittenBackWhole) {
    // An empty file, one that ends in the middle, and one a single byte short of the 297.
    for (const qsizetype size : {0, 100, 296}) {
        SCOPED_TRACE(size);
        // The previous round left file bytes in the record, so it starts afresh each time.
        record = recordOf(inMemory);
        folder.put("Quillon.kfg", inFile.left(size));

        readOptionsFile(kfg(), record);

        const QByteArray mixed = inFile.left(size) + inMemory.mid(size);
        EXPECT_EQ(bytesOf(record), mixed);
        EXPECT_EQ(folder.bytes("Quillon.kfg"), mixed);
    }
}

TEST_F(OptionsFileTest, LongFileGivesItsFirst297BytesAndStaysUntouched) {
    folder.put("Quillon.kfg", inFile);

    readOptionsFile(kfg(), record);

    EXPECT_EQ(bytesOf(record), inFile.left(kRecordSize));
    // A file longer than the record is not written back on reading, so its 103 extra bytes survive
    // until the next save.
    EXPECT_EQ(folder.bytes("Quillon.kfg"), inFile);
    // The next write cuts it to the record.
    writeOptionsFile(kfg(), record);
    EXPECT_EQ(folder.bytes("Quillon.kfg"), inFile.left(kRecordSize));
}

TEST_F(OptionsFileTest, WriteProtectedFileIsReadButNeverReplaced) {
    for (const qsizetype size : {kRecordSize, qsizetype{100}}) {
        SCOPED_TRACE(size);
        record = recordOf(inMemory);
        QFile::remove(kfg());
        folder.put("Quillon.kfg", inFile.left(size));
        ASSERT_TRUE(QFile::setPermissions(kfg(), kReadOnlyForAll));

        readOptionsFile(kfg(), record);
        EXPECT_EQ(bytesOf(record), inFile.left(size) + inMemory.mid(size));
        EXPECT_THROW(writeOptionsFile(kfg(), record), IoError);

        EXPECT_EQ(folder.bytes("Quillon.kfg"), inFile.left(size));
        EXPECT_EQ(modeBits(kfg()), kReadOnlyForAll);
        EXPECT_EQ(folder.entries(), QStringList{"Quillon.kfg"});
    }
}

// Neither read nor written: the record keeps its values, nothing takes the place of what is
// there, and the error names the path and what it is. A write to it fails the same way.
TEST_F(OptionsFileTest, WhatIsNoPlainFileIsNeitherReadNorReplaced) {
    ASSERT_TRUE(QDir(folder.slashed()).mkdir("folder"));
    struct Case {
        const char* name;
        const char* reason;
    };
    std::vector<Case> cases = {{"folder", "Das ist ein Ordner, keine Datei"}};
#ifndef Q_OS_WIN
    ASSERT_EQ(mkfifo(folder.path("pipe").toLocal8Bit().constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(folder.path("pipe"), folder.path("to-pipe")));
    cases.push_back({"pipe", "Das ist eine benannte Pipe, keine gewöhnliche Datei"});
    cases.push_back({"to-pipe", "Das ist eine benannte Pipe, keine gewöhnliche Datei"});
    // A device of its own (the null device's numbers), where we may make one: never a real one.
    if (mknod(folder.path("device").toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        ASSERT_TRUE(QFile::link(folder.path("device"), folder.path("to-device")));
        cases.push_back({"to-device", "Das ist ein Gerät, keine gewöhnliche Datei"});
    }
#endif
    const QStringList before = folder.entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.path(c.name);
        const QString expected = QStringLiteral("„%1“: %2.").arg(path, QString::fromUtf8(c.reason));
        try {
            readOptionsFile(path, record);
            ADD_FAILURE() << "read without an error";
        } catch (const IoError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("E/A-Fehler beim Lesen von ") + expected);
        }
        EXPECT_EQ(bytesOf(record), inMemory);
        try {
            writeOptionsFile(path, record);
            ADD_FAILURE() << "written without an error";
        } catch (const IoError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("E/A-Fehler beim Schreiben von ") + expected);
        }
    }
    EXPECT_EQ(folder.entries(), before);
    EXPECT_TRUE(QDir(folder.path("folder")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
#ifndef Q_OS_WIN
    EXPECT_EQ(std::filesystem::symlink_status(folder.path("pipe").toStdString()).type(), std::filesystem::file_type::fifo);
#endif
}

TEST_F(OptionsFileTest, FailedWritesLeaveWhatWasThere) {
    // A folder that cannot exist because a plain file holds its name: fails for everyone.
    folder.put("plain", "x");
    const QString impossible = folder.path("plain/Quillon.kfg");
    // Written back in vain when read: only a log line, as the record lost nothing.
    readOptionsFile(impossible, record);
    EXPECT_EQ(bytesOf(record), inMemory);
    EXPECT_EQ(folder.bytes("plain"), "x");

#ifndef Q_OS_WIN  // a file size limit exists on Linux only
    // A write that breaks off half-way: the old file stays whole.
    folder.put("Quillon.kfg", inFile.left(kRecordSize));
    {
        const FileSizeLimit limit(100);
        EXPECT_THROW(writeOptionsFile(kfg(), record), IoError);
    }
    EXPECT_EQ(folder.bytes("Quillon.kfg"), inFile.left(kRecordSize));
    EXPECT_EQ(folder.entries(), (QStringList{"Quillon.kfg", "plain"}));
#endif
}

// opt_lesen and opt_speichern work on AppDir's Quillon.kfg and the program-wide Options.
class ProgramOptionsTest : public ::testing::Test {
protected:
    ProgramOptionsTest() : savedAppDir(AppDir) {
        // The folder needs its closing slash, because the file name is joined to AppDir.
        AppDir = folder.slashed();
        Options = TOptRecord{};
    }
    ~ProgramOptionsTest() override {
        // AppDir and Options are shared by the whole test program, so later tests must not see
        // this folder or these settings.
        AppDir = savedAppDir;
        Options = TOptRecord{};
    }

    TempFolder folder;
    QString savedAppDir;
};

TEST_F(ProgramOptionsTest, FirstStartCreatesZerosAndSavedSettingsComeBack) {
    ASSERT_TRUE(AppDir.endsWith('/'));
    opt_lesen();
    EXPECT_EQ(folder.bytes("Quillon.kfg"), QByteArray(kRecordSize, '\0'));

    Options.setTrayAtStart(1);
    Options.setVKey(0x4B);
    opt_speichern();
    // Clears the settings in memory, so that the values below can only come from the file.
    Options = TOptRecord{};
    opt_lesen();

    EXPECT_EQ(Options.trayAtStart(), 1);
    EXPECT_EQ(Options.vKey(), 0x4B);
}

}  // namespace
}  // namespace quillon
