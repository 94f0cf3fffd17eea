#include <gtest/gtest.h>

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtEndian>
#include <qpa/qwindowsysteminterface.h>

#include "hotkey/wayland/picker_command_hotkeys.h"
#include "desktop/start_requests.h"
#include "hotkey/wayland/sway_ipc.h"
#include "hotkey/wayland/wayland_desktop.h"
#include "hotkey/wayland/wayland_windows.h"

namespace quillon::wayland {
namespace {

// The focus flag alone is not enough: the focused workspace "2" has a name too, yet must give no
// title. Text that is not JSON counts as no focus rather than as an error.
TEST(SwayTreeTest, TheFocusedWindowsTitleOrNothingWhereNoWindowHasTheFocus) {
    struct Case {
        const char* name;
        const char* tree;
        // Two kinds of nothing: nullopt means that no window has the focus, a QString without text
        // that the focused window has no title.
        std::optional<QString> title;
    };
    const Case cases[] = {
            {"tiled window deep in the tree",
             R"({"type":"root","nodes":[{"type":"output","nodes":[{"type":"workspace","name":"1","nodes":[
                {"type":"con","name":"links","focused":false},
                {"type":"con","name":"Brief an Jürgen","focused":true}]}]}]})",
             QStringLiteral("Brief an Jürgen")},
            {"floating window",
             R"({"type":"root","nodes":[{"type":"workspace","name":"1","nodes":[],"floating_nodes":[
                {"type":"floating_con","name":"Rechner","focused":true}]}]})",
             QStringLiteral("Rechner")},
            {"window without a title", R"({"type":"root","nodes":[{"type":"con","name":null,"focused":true}]})",
             QString()},
            {"empty workspace has the focus",
             R"({"type":"root","nodes":[{"type":"workspace","name":"2","focused":true,"nodes":[]}]})", std::nullopt},
            {"nothing focused", R"({"type":"root","nodes":[{"type":"con","name":"a"}]})", std::nullopt},
            {"no tree", "not json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focusedTitleInTree(QByteArray(c.tree)), c.title);
    }
}

// Stands in for sway's socket on a thread of its own, since the client waits blocking: records
// the request and answers with a header claiming `length` bytes, then the tree in two pieces.
class SwayStandIn : public QThread {
public:
    // The length is separate from the tree, so that the header can promise more than is ever sent.
    SwayStandIn(QString path, QByteArray tree, quint32 length) : path_(std::move(path)), tree_(std::move(tree)), length_(length) {}

    // Filled on the server's thread. The test reads it only after wait() has joined that thread.
    QByteArray request;
    // Released even when listening failed, so the test cannot hang in acquire().
    QSemaphore listening;

protected:
    // The server and its socket are created here so that they belong to this thread, which runs no
    // event loop and uses the blocking waits instead. Each wait ends after five seconds, so a
    // client that fails to come cannot hold the test up for good.
    void run() override {
        QLocalServer server;
        const bool ok = server.listen(path_);
        listening.release();
        if (!ok || !server.waitForNewConnection(5000))
            return;
        QLocalSocket* client = server.nextPendingConnection();
        // A request without payload is 14 bytes: 6 of magic, 4 of length, 4 of type. It may come
        // in pieces, hence the loop.
        while (request.size() < 14 && client->waitForReadyRead(5000))
            request += client->readAll();
        QByteArray head = "i3-ipc";
        const quint32 length = qToLittleEndian(length_);
        const quint32 type = qToLittleEndian(quint32(4));
        head.append(reinterpret_cast<const char*>(&length), 4).append(reinterpret_cast<const char*>(&type), 4);
        // The first piece ends after {"type":"r, in the middle of a word, so a client that took
        // the first read for the whole answer would have broken JSON.
        client->write(head + tree_.left(10));
        client->waitForBytesWritten(5000);
        client->write(tree_.mid(10));
        client->waitForBytesWritten(5000);
        // Leaving earlier would destroy the socket and close the connection from this side. The
        // client is to be the one that ends it.
        client->waitForDisconnected(5000);
    }

private:
    QString path_;
    QByteArray tree_;
    quint32 length_;
};

TEST(SwaySocketTest, AsksForTheTreeAndReadsAnAnswerInPiecesButNoOversizedOne) {
    const QByteArray tree = R"({"type":"root","nodes":[{"type":"con","name":"Größe","focused":true}]})";
    struct Case {
        const char* name;
        quint32 claimedLength;
        std::optional<QString> title;
    };
    // The length counts UTF-8 bytes, not characters: "Größe" has 5 characters but takes 7 bytes.
    // The second case claims 2147483647 bytes, which the short tree can never fill.
    for (const Case& c : {Case{"answer in two pieces", quint32(tree.size()), QStringLiteral("Größe")},
                          Case{"length beyond any tree", 0x7fffffffU, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("sway.sock"));
        qputenv("SWAYSOCK", path.toLocal8Bit());
        SwayStandIn sway(path, tree, c.claimedLength);
        sway.start();
        // Without this the client could try to connect before the socket exists.
        sway.listening.acquire();
        EXPECT_EQ(swayFocusedWindowTitle(), c.title);
        // Joins the thread, after which its request can be read without a race.
        sway.wait();
        // An assertion, because the reads at offsets 6 and 10 below need all 14 bytes.
        ASSERT_EQ(sway.request.size(), 14);
        EXPECT_EQ(sway.request.left(6), QByteArray("i3-ipc"));
        EXPECT_EQ(qFromLittleEndian<quint32>(sway.request.constData() + 6), 0u);   // no payload
        EXPECT_EQ(qFromLittleEndian<quint32>(sway.request.constData() + 10), 4u);  // GET_TREE
    }
    qputenv("SWAYSOCK", QByteArray());
    EXPECT_EQ(swayFocusedWindowTitle(), std::nullopt);  // no sway to ask
}

// A box that closes is destroyed while it has the focus: Qt forgets its focus window but still
// counts the program active, and the desktop's word that the focus went elsewhere changes
// nothing Qt reports. The window the user came from is then in front, and the wait ends at once.
TEST(WaylandTargetWindowsTest, AClosedBoxLeavesTheFocusToTheOtherProgram) {
    WaylandTargetWindows windows([] { return std::optional<QString>(); });
    auto box = std::make_unique<QWidget>();
    box->show();
    box->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
    EXPECT_EQ(windows.windowInFront(), windows.handleOf(box.get()));

    box.reset();
    // This and the next line make sure that the odd state described above has really come about.
    // Otherwise the expectations after them would prove nothing.
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    EXPECT_EQ(windows.windowInFront(), WaylandTargetWindows::kWindowOfAnotherProgram);
    EXPECT_TRUE(windows.bringToFront(WaylandTargetWindows::kWindowOfAnotherProgram));
    EXPECT_EQ(windows.isInFront(WaylandTargetWindows::kWindowOfAnotherProgram), true);
}

// After a box and then the picker closed, Qt on GNOME 50 kept the hidden picker as its focus window
// although the desktop had sent its leave (here: the platform's word that the hidden picker has
// the focus). The window the user came from is in front all the same, so that the hotkey opens
// the picker for it.
TEST(WaylandTargetWindowsTest, AHiddenWindowThatQtStillCountsFocusedIsNotInFront) {
    WaylandTargetWindows windows([] { return std::optional<QString>(); });
    QWidget picker;
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    EXPECT_EQ(windows.windowInFront(), windows.handleOf(&picker));

    picker.hide();
    // Renamed in Qt 6.7.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    QWindowSystemInterface::handleFocusWindowChanged<QWindowSystemInterface::SynchronousDelivery>(picker.windowHandle());
#else
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(picker.windowHandle());
#endif
    ASSERT_EQ(QGuiApplication::focusWindow(), picker.windowHandle());
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_EQ(windows.windowInFront(), WaylandTargetWindows::kWindowOfAnotherProgram);
    EXPECT_TRUE(windows.bringToFront(WaylandTargetWindows::kWindowOfAnotherProgram));
}

// Both a window and a receiver of hotkeys, unlike the plain QWidget it is compared with. It keeps
// the ids in the order they arrive.
class Receiver : public QWidget, public HotKeyReceiver {
public:
    void WMHotKey(quint16 id) override { ids.push_back(id); }
    std::vector<quint16> ids;
};

// "quillon --picker" arrives as the hotkey of the window that registered to answer hotkeys, under
// the id of its latest registration; windows that only reserve keys change nothing.
TEST(PickerCommandHotkeysTest, ARequestIsAPressForTheWindowThatAnswersHotkeys) {
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("picker.sock"));
    StartRequests laterStarts(socket);
    ASSERT_TRUE(laterStarts.listen());
    PickerCommandHotkeys hotkeys(laterStarts);
    const auto request = [&] {
        EXPECT_TRUE(StartRequests::handToRunningInstance(socket, StartRequests::Request::Picker));
        QCoreApplication::processEvents();
    };
    request();  // before any window answers: dropped

    auto main = std::make_unique<Receiver>();
    QWidget picker;
    EXPECT_TRUE(hotkeys.registerHotKey(main.get(), 0x4B, 2, 0x4B));
    EXPECT_TRUE(hotkeys.registerHotKey(&picker, hotkeys.hotKeyId(QStringLiteral("Hotkey1")), 2, 0x54));
    request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->ids.size() == 1; }, 5000));
    EXPECT_EQ(main->ids.back(), 0x4B);

    EXPECT_TRUE(hotkeys.registerHotKey(main.get(), 0x51, 2, 0x51));
    request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->ids.size() == 2; }, 5000));
    EXPECT_EQ(main->ids.back(), 0x51);
    EXPECT_TRUE(hotkeys.wayInForce().contains(QLatin1String("--picker")));

}

TEST(WaylandDesktopTest, SaysWhatIsMissingOnlyWhenNoWayOfTypingWasFound) {
    QTemporaryDir folder;
    StartRequests laterStarts(folder.filePath(QStringLiteral("a.sock")));
    WaylandDesktop without(std::make_unique<PickerCommandHotkeys>(laterStarts), nullptr,
                           {QStringLiteral("Dieser Desktop bietet keine virtuelle Tastatur.")});
    const QString text = without.missingForTyping();
    EXPECT_TRUE(text.contains(QLatin1String("keine virtuelle Tastatur"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("xdg-desktop-portal"))) << text.toStdString();
    without.keyboard().typeText(QStringLiteral("x"));  // types nothing, throws nothing

    class Recorder : public KeyboardOutput {
    public:
        void typeText(const QString&) override {}
    };
    WaylandDesktop with(std::make_unique<PickerCommandHotkeys>(laterStarts),
                        std::make_unique<Recorder>());
    EXPECT_TRUE(with.missingForTyping().isEmpty());
}

}  // namespace
}  // namespace quillon::wayland

int main(int argc, char** argv) {
    // Qt picks its platform while QApplication is constructed, so the variable must be set before.
    // A platform chosen by the caller stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argv first and leaves the rest to GoogleTest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
