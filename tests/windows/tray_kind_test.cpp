/*
 * Tests the two halves of the tray decision: meantTrayAction, which turns a reported activation
 * into the one meant, and trayKindOn, which asks a bus connection what tray the desktop has. The
 * first is a plain table. The second runs against a private dbus-daemon, where each round plays
 * the desktop on one connection and the program on another, so question and answer really cross
 * the bus.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>
#include <optional>

#include "desktop/tray_kind.h"

namespace quillon {
namespace {

TEST(TrayKind, OnAStatusNotifierHostAClickDoesWhatTheDoubleClickDoes) {
    using R = QSystemTrayIcon::ActivationReason;
    struct Case {
        R reported;
        R classic;
        R statusNotifier;
    };
    // Trigger is the only row whose two columns differ: a status notifier host turns it into
    // DoubleClick, while the classic tray leaves it as it is.
    const Case cases[] = {
        {R::Trigger, R::Trigger, R::DoubleClick},
        {R::DoubleClick, R::DoubleClick, R::DoubleClick},
        {R::Context, R::Context, R::Context},
        {R::MiddleClick, R::MiddleClick, R::MiddleClick},
        {R::Unknown, R::Unknown, R::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        EXPECT_EQ(meantTrayAction(c.reported, TrayKind::Classic), c.classic);
        EXPECT_EQ(meantTrayAction(c.reported, TrayKind::StatusNotifier), c.statusNotifier);
    }
}

// What a desktop's tray offers on the bus: the watcher with its host property.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

public:
    // The answer is fixed before the object moves to its thread and does not change afterwards, so
    // reading it there needs no lock.
    explicit StatusNotifierWatcher(bool host) : host_(host) {}
    bool hostRegistered() const { return host_; }

private:
    bool host_;
};

// A private session bus for one test, ended with it.
class PrivateBus {
public:
    PrivateBus() {
        // --nofork keeps the daemon a direct child, so that kill() in the destructor reaches it.
        // --print-address=1 sends the address to standard output, where QProcess collects it.
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        // On failure address_ stays empty, which the test checks before it connects.
        if (!daemon_.waitForStarted(5000))
            return;
        const QDeadlineTimer bound(10000);
        // Waits for a whole line, since one read may bring only part of the address. A daemon that
        // exits early ends the wait before the ten seconds are over.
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
        // Qt keeps connections by name for the whole process, and connecting under a known name
        // returns the old connection. The number gives each round a fresh pair, such as desktop0
        // and program0.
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
            // The object is exported before the service name is taken, so whoever sees the name
            // already finds the object. The last case takes the name alone.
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

            // Order matters: first no more calls can reach the watcher, then the connections are
            // given up, then the thread ends. Destroying a QThread that still runs aborts the
            // program.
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

}  // namespace
}  // namespace quillon

#include "tray_kind_test.moc"
