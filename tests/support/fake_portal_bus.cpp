/*
 * Runs a dbus-daemon and a fake portal as child processes and lets a test talk to the portal over
 * that bus. The steps of start() build on each other: the config file, the daemon, the address it
 * prints, the portal given that address, then the test's own connection. The portal's calls come
 * back through a log file in the temporary folder, while control() goes to it over the bus.
 * Destruction closes the connections before it stops the two processes.
 */
#include "fake_portal_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include <cstdio>

namespace quillon::test {

namespace {

// A session bus that starts no service of its own: nothing may stand in for the fake.
const char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");

void complain(const QString& what) {
    std::fprintf(stderr, "fake portal bus: %s\n", qPrintable(what));
}

}  // namespace

// A failure does not throw; it leaves ready_ false, so a test asks ready() first.
FakePortalBus::FakePortalBus(const QStringList& portalOptions) {
    ready_ = start(portalOptions);
}

bool FakePortalBus::start(const QStringList& portalOptions) {
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly)) {
        complain(QStringLiteral("cannot write %1").arg(config));
        return false;
    }
    configFile.write(QString::fromLatin1(kBusConfig).arg(folder_.path()).toUtf8());
    // Closing flushes the buffered text, so the daemon finds the whole config when it starts.
    configFile.close();

    // With --nofork the daemon stays the direct child of daemon_, so the destructor can stop it.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(10000)) {
        complain(QStringLiteral("dbus-daemon does not start: %1").arg(daemon_.errorString()));
        return false;
    }
    // A started process may not be listening yet; the complete address line is the sign to go on.
    if (!QTest::qWaitFor([this] { return daemon_.canReadLine(); }, 10000)) {
        complain(QStringLiteral("dbus-daemon gives no address"));
        return false;
    }
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    address_ = address;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    portal_.setProcessEnvironment(environment);
    portal_.setProcessChannelMode(QProcess::ForwardedChannels);
    portal_.start(QStringLiteral(FAKE_PORTAL_PROGRAM),
                  QStringList{QStringLiteral("--log"), folder_.filePath(QStringLiteral("calls.log"))} + portalOptions);
    if (!portal_.waitForStarted(10000)) {
        complain(QStringLiteral("the fake portal does not start: %1").arg(portal_.errorString()));
        return false;
    }

    static int connections = 0;
    // Qt keeps connections by name for the whole process, and a reused name would return the old
    // connection. The counter gives the first bus "fake-portal-bus-1", the second
    // "fake-portal-bus-2".
    connectionName_ = QStringLiteral("fake-portal-bus-%1").arg(++connections);
    connection_ = QDBusConnection::connectToBus(address, connectionName_);
    if (!connection_.isConnected()) {
        complain(QStringLiteral("cannot connect to %1").arg(address));
        return false;
    }
    // The portal process can be running before it owns its name, and calls sent by then could
    // fail.
    if (!QTest::qWaitFor([this] { return connection_.interface()->isServiceRegistered(kPortalService).value(); },
                         10000)) {
        complain(QStringLiteral("the fake portal does not take its name"));
        return false;
    }
    return true;
}

FakePortalBus::~FakePortalBus() {
    // Drops this object's own reference first, since Qt closes a connection only once no copy
    // refers to it.
    connection_ = QDBusConnection(QString());
    if (!connectionName_.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName_);
    for (const QString& name : newConnectionNames_)
        QDBusConnection::disconnectFromBus(name);
    // The portal goes before the daemon, so its bus is still there while it ends.
    for (QProcess* process : {&portal_, &daemon_}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

QDBusConnection FakePortalBus::newConnection() {
    // On the first bus the first extra connection is "fake-portal-bus-1-1"; the list keeps the
    // names for the destructor.
    newConnectionNames_ << QStringLiteral("%1-%2").arg(connectionName_).arg(newConnectionNames_.size() + 1);
    return QDBusConnection::connectToBus(address_, newConnectionNames_.last());
}

QStringList FakePortalBus::calls() const {
    QFile log(folder_.filePath(QStringLiteral("calls.log")));
    // A log that cannot be opened reads the same as no calls.
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void FakePortalBus::control(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, QStringLiteral("/control"),
                                                       QStringLiteral("quillon.test.FakePortal"), method);
    call.setArguments(arguments);
    // Blocks until the reply; an error goes to stderr only, and the caller gets no result.
    const QDBusMessage reply = connection_.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
        complain(QStringLiteral("%1 failed: %2").arg(method, reply.errorMessage()));
}

}  // namespace quillon::test
