#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <chrono>
#include <future>

#include "desktop/start_requests.h"

namespace quillon {
namespace {

using Request = StartRequests::Request;

// What a running Quillon was asked for (the Windows build's Qt has no QSignalSpy).
struct Asked {
    int fronts = 0;
    int pickers = 0;
};

void count(StartRequests& running, Asked& asked, bool takesPickerRequests = true) {
    QObject::connect(&running, &StartRequests::frontRequested, [&asked] { ++asked.fronts; });
    if (takesPickerRequests)
        QObject::connect(&running, &StartRequests::pickerRequested, [&asked] { ++asked.pickers; });
}

bool waitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 5000);
}

// A later start is another program: it hands over from a thread of its own while the running
// Quillon's event loop goes on (a Windows pipe takes a write only as the other end reads it).
bool handOver(const QString& socketName, Request request, const std::function<void()>& beforeSending = {}) {
    auto handed = std::async(std::launch::async, [&] {
        return StartRequests::handToRunningInstance(socketName, request, beforeSending);
    });
    waitUntil([&] { return handed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return handed.get();
}

class StartRequestsTest : public ::testing::Test {
protected:
    QString socketName() const { return folder.filePath(QStringLiteral("quillon.sock")); }

    QTemporaryDir folder;
    Asked asked;
};

// A plain start asks for the main window, --picker for the picker; each request is answered once,
// and the right to come to the front is passed on before the request goes.
TEST_F(StartRequestsTest, ALaterStartHandsItsRequestToTheRunningQuillon) {
    StartRequests running(socketName());
    ASSERT_TRUE(running.listen());
    count(running, asked);
    int passedOn = 0;
    const auto passOn = [&] {
        EXPECT_EQ(asked.fronts + asked.pickers, passedOn);
        ++passedOn;
    };

    EXPECT_TRUE(handOver(socketName(), Request::Picker, passOn));
    ASSERT_TRUE(waitUntil([&] { return asked.pickers == 1; }));
    EXPECT_TRUE(handOver(socketName(), Request::Front, passOn));
    ASSERT_TRUE(waitUntil([&] { return asked.fronts == 1; }));
    EXPECT_TRUE(handOver(socketName(), Request::Picker));
    ASSERT_TRUE(waitUntil([&] { return asked.pickers == 2; }));
    EXPECT_EQ(asked.fronts, 1);
    EXPECT_EQ(passedOn, 2);
}

// Where no desktop layer takes picker requests (the hotkey is reserved there), "quillon --picker"
// still finds the program: its main window comes to the front.
TEST_F(StartRequestsTest, APickerRequestThatNothingTakesBringsTheMainWindow) {
    StartRequests running(socketName());
    ASSERT_TRUE(running.listen());
    count(running, asked, /*takesPickerRequests=*/false);
    EXPECT_TRUE(handOver(socketName(), Request::Picker));
    EXPECT_TRUE(waitUntil([&] { return asked.fronts == 1; }));
}

TEST_F(StartRequestsTest, WithoutARunningQuillonNobodyTakesTheRequest) {
    bool passedOn = false;
    EXPECT_FALSE(handOver(socketName(), Request::Front, [&] { passedOn = true; }));
    EXPECT_FALSE(passedOn);
}

#ifndef Q_OS_WIN  // a socket is a file here, a named pipe on Windows
// A Quillon that crashed leaves its socket file; the next one must still answer requests.
TEST_F(StartRequestsTest, ASocketLeftBehindIsTakenOver) {
    {
        QFile leftBehind(socketName());
        ASSERT_TRUE(leftBehind.open(QIODevice::WriteOnly));
    }
    StartRequests running(socketName());
    ASSERT_TRUE(running.listen());
    count(running, asked);
    EXPECT_TRUE(handOver(socketName(), Request::Front));
    EXPECT_TRUE(waitUntil([&] { return asked.fronts == 1; }));
}
#endif

TEST_F(StartRequestsTest, ASecondQuillonDoesNotTakeTheSocketOfARunningOne) {
    StartRequests first(socketName());
    ASSERT_TRUE(first.listen());
    StartRequests second(socketName());
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.listening());

    count(first, asked);
    EXPECT_TRUE(handOver(socketName(), Request::Front));
    EXPECT_TRUE(waitUntil([&] { return asked.fronts == 1; }));
}

TEST_F(StartRequestsTest, AnythingButARequestOfALaterStartIsIgnored) {
    StartRequests running(socketName());
    ASSERT_TRUE(running.listen());
    count(running, asked);

    for (const QByteArray& line : {QByteArray("quit\n"), QByteArray("frontpicker\n"), QByteArray("pickers")}) {
        SCOPED_TRACE(line.toStdString());
        // The server closes the connection once it has read the line: then the line was judged.
        auto judged = std::async(std::launch::async, [&] {
            QLocalSocket other;
            other.connectToServer(socketName());
            return other.waitForConnected(5000) && other.write(line) == line.size() &&
                   other.waitForBytesWritten(5000) &&
                   (other.state() == QLocalSocket::UnconnectedState || other.waitForDisconnected(5000));
        });
        waitUntil([&] { return judged.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        ASSERT_TRUE(judged.get());
    }
    EXPECT_EQ(asked.fronts, 0);
    EXPECT_EQ(asked.pickers, 0);
}

#ifndef Q_OS_WIN  // the runtime folder of a Linux session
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
#endif

TEST(StartSocketNameTest, OneNamePerProgramFolder) {
    const QString name = StartRequests::socketNameFor(QStringLiteral("C:/Programme/Quillon/"));
    EXPECT_EQ(name, StartRequests::socketNameFor(QStringLiteral("C:/Programme/Quillon")));
    EXPECT_NE(name, StartRequests::socketNameFor(QStringLiteral("C:/Users/anna/Quillon/")));
}

}  // namespace
}  // namespace quillon

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
