#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quillon::test {

// A private session bus (a dbus-daemon of its own, never the user's bus) with the fake portal
// on it. The fake's options (see fake_portal.cpp) choose how the desktop behaves.
class FakePortalBus {
public:
    explicit FakePortalBus(const QStringList& portalOptions = {});
    ~FakePortalBus();
    FakePortalBus(const FakePortalBus&) = delete;
    FakePortalBus& operator=(const FakePortalBus&) = delete;

    // False (with the reason on stderr) when the bus or the fake did not come up.
    bool ready() const { return ready_; }
    // A connection of the program under test to the private bus.
    QDBusConnection connection() const { return connection_; }
    // One more connection of the program under test to the private bus, of a name of its own.
    QDBusConnection newConnection();
    // The calls the fake has received, one per line, in order.
    QStringList calls() const;
    // Asks the fake to act as the desktop would (CloseSessions, Activate).
    void control(const QString& method, const QVariantList& arguments = {});
    QString folder() const { return folder_.path(); }

private:
    bool start(const QStringList& portalOptions);

    QTemporaryDir folder_;
    QProcess daemon_;
    QProcess portal_;
    QDBusConnection connection_{QString()};
    QString connectionName_;
    QString address_;
    QStringList newConnectionNames_;
    bool ready_ = false;
};

}  // namespace quillon::test
