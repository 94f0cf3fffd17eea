/*
 * Checks how a second start reaches the running program over a local socket, with PickerRequests
 * at both ends: listen() in the running one, handToRunningInstance() in the other. A request shows
 * up as the signal pickerRequested, which needs Qt's event loop, so the tests wait on a QSignalSpy
 * for up to five seconds. The last test covers only how the socket's name is formed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "hotkey/wayland/picker_request.h"

namespace quillon::wayland {
namespace {

class PickerRequestsTest : public ::testing::Test {
protected:
    QString socketName() const { return folder.filePath(QStringLiteral("picker.sock")); }

    // A new folder for each test, removed with the socket in it, so no test meets another's
    // listener.
    QTemporaryDir folder;
};

TEST_F(PickerRequestsTest, ASecondStartHandsItsRequestToTheRunningQuillon) {
    PickerRequests running(socketName());
    ASSERT_TRUE(running.listen());
    // The spy counts only signals sent after it was made, so it comes before the first request.
    QSignalSpy requests(&running, &PickerRequests::pickerRequested);

    EXPECT_TRUE(PickerRequests::handToRunningInstance(socketName()));
    ASSERT_TRUE(requests.wait(5000));
    // A second request shows that the listener goes on serving after the first.
    EXPECT_TRUE(PickerRequests::handToRunningInstance(socketName()));
    ASSERT_TRUE(requests.wait(5000));
    EXPECT_EQ(requests.count(), 2);
}

TEST_F(PickerRequestsTest, WithoutARunningQuillonNobodyTakesTheRequest) {
    EXPECT_FALSE(PickerRequests::handToRunningInstance(socketName()));
}

// A Quillon that crashed leaves its socket file; the next one must still answer requests.
TEST_F(PickerRequestsTest, ASocketLeftBehindIsTakenOver) {
    {
        // An ordinary file takes the place of the dead socket: the path is occupied, but nobody
        // answers there.
        QFile leftBehind(socketName());
        ASSERT_TRUE(leftBehind.open(QIODevice::WriteOnly));
    }
    PickerRequests running(socketName());
    ASSERT_TRUE(running.listen());
    QSignalSpy requests(&running, &PickerRequests::pickerRequested);
    EXPECT_TRUE(PickerRequests::handToRunningInstance(socketName()));
    EXPECT_TRUE(requests.wait(5000));
}

TEST_F(PickerRequestsTest, ASecondQuillonDoesNotTakeTheSocketOfARunningOne) {
    PickerRequests first(socketName());
    ASSERT_TRUE(first.listen());
    PickerRequests second(socketName());
    EXPECT_FALSE(second.listen());

    // The refused listen() must also leave the first one's socket file in place, or requests would
    // no longer reach it.
    QSignalSpy requests(&first, &PickerRequests::pickerRequested);
    EXPECT_TRUE(PickerRequests::handToRunningInstance(socketName()));
    EXPECT_TRUE(requests.wait(5000));
}

TEST_F(PickerRequestsTest, AnythingButAPickerRequestIsIgnored) {
    PickerRequests running(socketName());
    ASSERT_TRUE(running.listen());
    QSignalSpy requests(&running, &PickerRequests::pickerRequested);

    QLocalSocket other;
    other.connectToServer(socketName());
    ASSERT_TRUE(other.waitForConnected(5000));
    other.write("quit\n");
    ASSERT_TRUE(other.waitForBytesWritten(5000));
    // The server closes the connection once it has read the line: then the line was judged.
    QSignalSpy closed(&other, &QLocalSocket::disconnected);
    ASSERT_TRUE(closed.wait(5000));
    // Zero means something only after the wait above; checked earlier, it would pass before the
    // line was read.
    EXPECT_EQ(requests.count(), 0);
}

TEST(PickerSocketNameTest, OneNamePerProgramFolderInTheUsersRuntimeFolder) {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString name = PickerRequests::socketNameFor(QStringLiteral("/opt/quillon/"));
    EXPECT_TRUE(name.startsWith(runtime.path() + QLatin1Char('/'))) << name.toStdString();
    // A trailing slash makes no difference to the name, while another folder gives another name.
    EXPECT_EQ(name, PickerRequests::socketNameFor(QStringLiteral("/opt/quillon")));
    EXPECT_NE(name, PickerRequests::socketNameFor(QStringLiteral("/home/anna/quillon/")));
    qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace quillon::wayland

// The sockets and spies need a QCoreApplication for their events, which gtest's own main would not
// create.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
