#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "hotkey/qt_tray_icon.h"
#include "hotkey/tray_kind.h"

namespace quillon {
namespace {

class Owner : public QWidget, public TrayCallbackReceiver {
public:
    std::vector<std::pair<quintptr, quintptr>> messages;
    void WMTASKBAREVENT(quintptr wParam, quintptr lParam) override { messages.emplace_back(wParam, lParam); }
};

NotifyIconData registration(QWidget* owner, quint32 id) {
    NotifyIconData data;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = NIF_MESSAGE + NIF_ICON + NIF_TIP;
    data.uCallbackMessage = WM_TASKBAREVENT;
    data.hIcon = QIcon(QStringLiteral(":/images/trayicon.png"));
    data.szTip = QStringLiteral("Textdateien");
    return data;
}

QList<QSystemTrayIcon*> iconsOf(const QWidget& owner) {
    return owner.findChildren<QSystemTrayIcon*>();
}

TEST(QtTrayIcon, AddIsSingleAndDeleteRemoves) {
    Owner owner;
    EXPECT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(&owner, 1)));
    EXPECT_FALSE(notifyQtTrayIcon(NIM_ADD, registration(&owner, 1)));
    ASSERT_EQ(iconsOf(owner).size(), 1);
    EXPECT_EQ(iconsOf(owner)[0]->toolTip(), QStringLiteral("Textdateien"));
    EXPECT_FALSE(iconsOf(owner)[0]->icon().isNull());

    EXPECT_TRUE(notifyQtTrayIcon(NIM_DELETE, registration(&owner, 1)));
    EXPECT_TRUE(iconsOf(owner).isEmpty());
    EXPECT_FALSE(notifyQtTrayIcon(NIM_DELETE, registration(&owner, 1)));
    EXPECT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(&owner, 1)));
}

TEST(QtTrayIcon, MouseActionsReachTheOwnerAsWindowsMouseMessages) {
    Owner owner;
    ASSERT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(&owner, 1)));
    QSystemTrayIcon* icon = iconsOf(owner).at(0);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    emit icon->activated(QSystemTrayIcon::Context);
    emit icon->activated(QSystemTrayIcon::MiddleClick);
    emit icon->activated(QSystemTrayIcon::Trigger);
    std::vector<std::pair<quintptr, quintptr>> expected{{1, WM_LBUTTONDBLCLK}, {1, WM_RBUTTONDOWN}};
    // A click counts only where the session's tray is a StatusNotifier host (not in the test ring).
    if (sessionTrayKind() == TrayKind::StatusNotifier)
        expected.emplace_back(1, WM_LBUTTONDBLCLK);
    EXPECT_EQ(owner.messages, expected);
}

TEST(QtTrayIcon, OnAStatusNotifierHostAClickDoesWhatTheDoubleClickDoes) {
    using R = QSystemTrayIcon::ActivationReason;
    struct Case {
        R reason;
        quint32 classic;
        quint32 statusNotifier;
    };
    const Case cases[] = {
        {R::Trigger, 0, WM_LBUTTONDBLCLK},
        {R::DoubleClick, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK},
        {R::Context, WM_RBUTTONDOWN, WM_RBUTTONDOWN},
        {R::MiddleClick, 0, 0},
        {R::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(trayMouseMessage(c.reason, TrayKind::Classic), c.classic);
        EXPECT_EQ(trayMouseMessage(c.reason, TrayKind::StatusNotifier), c.statusNotifier);
    }
}

// What a desktop's tray offers on the bus: the watcher with its host property.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

public:
    explicit StatusNotifierWatcher(bool host) : host_(host) {}
    bool hostRegistered() const { return host_; }

private:
    bool host_;
};

// A private session bus for one test, ended with it.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000))
            return;
        const QDeadlineTimer bound(10000);
        while (!daemon_.canReadLine() && !bound.hasExpired() && daemon_.state() == QProcess::Running)
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

TEST(TrayKind, StatusNotifierOnlyWhereTheWatcherReportsAHost) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "no private D-Bus daemon";
    struct Case {
        const char* name;
        bool service;
        std::optional<bool> host;  // the watcher object and its answer; none: no object
        TrayKind expected;
    };
    const Case cases[] = {
        {"no watcher", false, std::nullopt, TrayKind::Classic},
        {"watcher without a host", true, false, TrayKind::Classic},
        {"watcher with a host", true, true, TrayKind::StatusNotifier},
        {"name taken, no watcher object", true, std::nullopt, TrayKind::Classic},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString desktopName = QStringLiteral("desktop%1").arg(round);
        const QString programName = QStringLiteral("program%1").arg(round++);
        {
            // The watcher answers on a thread of its own, as the desktop's process would, while
            // the program waits for the answer.
            QThread desktopThread;
            desktopThread.start();
            StatusNotifierWatcher watcher(c.host.value_or(false));
            watcher.moveToThread(&desktopThread);
            QDBusConnection desktop = QDBusConnection::connectToBus(bus.address(), desktopName);
            ASSERT_TRUE(desktop.isConnected());
            if (c.host) {
                ASSERT_TRUE(desktop.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                                   QDBusConnection::ExportAllProperties));
            }
            if (c.service) {
                ASSERT_TRUE(desktop.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
            }
            const QDBusConnection program = QDBusConnection::connectToBus(bus.address(), programName);
            ASSERT_TRUE(program.isConnected());
            EXPECT_EQ(trayKindOn(program), c.expected);

            desktop.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            QDBusConnection::disconnectFromBus(desktopName);
            QDBusConnection::disconnectFromBus(programName);
            desktopThread.quit();
            desktopThread.wait();
        }
    }
    // A program without a bus (or on a desktop without D-Bus) has the classic tray.
    EXPECT_EQ(trayKindOn(QDBusConnection(QStringLiteral("no such connection"))), TrayKind::Classic);
}

TEST(QtTrayIcon, IconsOfOneOwnerAreKeptApartByIdAndGoWithTheirOwner) {
    auto owner = std::make_unique<Owner>();
    ASSERT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(owner.get(), 1)));
    ASSERT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(owner.get(), 2)));
    EXPECT_EQ(iconsOf(*owner).size(), 2);

    QPointer<QSystemTrayIcon> icon = iconsOf(*owner).at(0);
    owner.reset();
    EXPECT_TRUE(icon.isNull());
}

TEST(QtTrayIcon, WithoutOwnerOrWithAnUnknownMessageNothingIsAdded) {
    Owner owner;
    EXPECT_FALSE(notifyQtTrayIcon(NIM_ADD, registration(nullptr, 1)));
    EXPECT_FALSE(notifyQtTrayIcon(1 /* NIM_MODIFY */, registration(&owner, 1)));
    EXPECT_TRUE(iconsOf(owner).isEmpty());
}

}  // namespace
}  // namespace quillon

#include "qt_tray_icon_test.moc"
