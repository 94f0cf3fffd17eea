/*
 * Finds out over D-Bus which kind of tray is in use, by asking the StatusNotifierWatcher whether a
 * host is registered. Every failure on the way, from no bus to an odd reply, ends in Classic.
 */
#include "desktop/tray_kind.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace quillon {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer at once is no host to rely on; the start must not hang on it.
constexpr int kAnswerTimeoutMs = 2000;

}  // namespace

TrayKind trayKindOn(const QDBusConnection& bus) {
    // interface() is null without a connection, so the order of these tests matters.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcherService))
        return TrayKind::Classic;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    // The watcher's interface has the same name as its service, so one constant serves for both.
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kAnswerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return TrayKind::Classic;
    // Get wraps the property in a D-Bus variant, hence the two steps of unwrapping.
    const bool hostRegistered = qvariant_cast<QDBusVariant>(reply.arguments().front()).variant().toBool();
    return hostRegistered ? TrayKind::StatusNotifier : TrayKind::Classic;
}

TrayKind sessionTrayKind() {
    // The first call may block for the bus's answer; later calls return the stored kind, even if a
    // host has come or gone since.
    static const TrayKind kind = trayKindOn(QDBusConnection::sessionBus());
    return kind;
}

}  // namespace quillon
