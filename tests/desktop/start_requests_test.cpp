#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "desktop/start_requests.h"

namespace quillon {
namespace {

using Request = StartRequests::Request;

class StartRequestsTest : public ::testing::Test {
protected:
    QString socketName() const { return folder.filePath(QStringLiteral("quillon.sock")); }

    QTemporaryDir folder;
};

// A plain start asks for the main window, --picker for the picker; each request is answered once.
TEST_F(StartRequestsTest, ALaterStartHandsItsRequestToTheRunningQuillon) {
    StartRequests running(socketName());
    ASSERT_TRUE(running.listen());
    QSignalSpy front(&running, &StartRequests::frontRequested);
    QSignalSpy picker(&running, &StartRequests::pickerRequested);

    EXPECT_TRUE(StartRequests::handToRunningInstance(socketName(), Request::Picker));
    ASSERT_TRUE(picker.wait(5000));
    EXPECT_TRUE(StartRequests::handToRunningInstance(socketName(), Request::Front));
    ASSERT_TRUE(front.wait(5000));
    EXPECT_TRUE(StartRequests::handToRunningInstance(socketName(), Request::Picker));
    ASSERT_TRUE(picker.wait(5000));
    EXPECT_EQ(picker.count(), 2);
    EXPECT_EQ(front.count(), 1);
}

// Where no desktop layer takes picker requests (the hotkey is reserved there), "quillon --picker"
// still finds the program: its main window comes to the front.
TEST_F(StartRequestsTest, APickerRequestThatNothingTakesBringsTheMainWindow) {
    StartRequests running(socketName());
    ASSERT_TRUE(running.listen());
    int fronts = 0;
    QObject::connect(&running, &StartRequests::frontRequested, [&] { ++fronts; });
    EXPECT_TRUE(StartRequests::handToRunningInstance(socketName(), Request::Picker));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fronts == 1; }, 5000));
}

TEST_F(StartRequestsTest, WithoutARunningQuillonNobodyTakesTheRequest) {
    EXPECT_FALSE(StartRequests::handToRunningInstance(socketName(), Request::Front));
}

// A Quillon that crashed leaves its socket file; the next one must still answer requests.
TEST_F(StartRequestsTest, ASocketLeftBehindIsTakenOver) {
    {
        QFile leftBehind(socketName());
        ASSERT_TRUE(leftBehind.open(QIODevice::WriteOnly));
    }
    StartRequests running(socketName());
    ASSERT_TRUE(running.listen());
    QSignalSpy front(&running, &StartRequests::frontRequested);
    EXPECT_TRUE(StartRequests::handToRunningInstance(socketName(), Request::Front));
    EXPECT_TRUE(front.wait(5000));
}

TEST_F(StartRequestsTest, ASecondQuillonDoesNotTakeTheSocketOfARunningOne) {
    StartRequests first(socketName());
    ASSERT_TRUE(first.listen());
    StartRequests second(socketName());
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.listening());

    QSignalSpy front(&first, &StartRequests::frontRequested);
    EXPECT_TRUE(StartRequests::handToRunningInstance(socketName(), Request::Front));
    EXPECT_TRUE(front.wait(5000));
}

TEST_F(StartRequestsTest, AnythingButARequestOfALaterStartIsIgnored) {
    StartRequests running(socketName());
    ASSERT_TRUE(running.listen());
    QSignalSpy front(&running, &StartRequests::frontRequested);
    QSignalSpy picker(&running, &StartRequests::pickerRequested);

    for (const QByteArray& line : {QByteArray("quit\n"), QByteArray("frontpicker\n"), QByteArray("pickers")}) {
        SCOPED_TRACE(line.toStdString());
        QLocalSocket other;
        other.connectToServer(socketName());
        ASSERT_TRUE(other.waitForConnected(5000));
        other.write(line);
        ASSERT_TRUE(other.waitForBytesWritten(5000));
        // The server closes the connection once it has read the line: then the line was judged.
        QSignalSpy closed(&other, &QLocalSocket::disconnected);
        ASSERT_TRUE(closed.wait(5000));
    }
    EXPECT_EQ(front.count(), 0);
    EXPECT_EQ(picker.count(), 0);
}

TEST(StartSocketNameTest, OneNamePerProgramFolderInTheUsersRuntimeFolder) {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString name = StartRequests::socketNameFor(QStringLiteral("/opt/quillon/"));
    EXPECT_TRUE(name.startsWith(runtime.path() + QLatin1Char('/'))) << name.toStdString();
    EXPECT_EQ(name, StartRequests::socketNameFor(QStringLiteral("/opt/quillon")));
    EXPECT_NE(name, StartRequests::socketNameFor(QStringLiteral("/home/anna/quillon/")));
    qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace quillon

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
