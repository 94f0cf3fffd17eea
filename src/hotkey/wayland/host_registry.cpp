/*
 * Registers an app id with the desktop portal over D-Bus, or leaves that to Qt. The first function
 * settles the cases that need no call; the second sends the one Register and turns its reply into
 * a bool.
 */
#include "hotkey/wayland/host_registry.h"

#include <QDBusMessage>
#include <QVersionNumber>

#include "hotkey/wayland/portal_request.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

// The check uses the Qt library running, compared number by number: 6.9.2 is below 6.10 and sends
// the call, 6.10.0 does not.
bool registerWithHostRegistry(const QDBusConnection& bus, const QString& appId) {
    if (appId.isEmpty()) {
        qCInfo(waylandLog) << watched::kHostRegistry << "no app id to register";
        return false;
    }
    // Qt 6.10 and later register the application's desktop file name themselves as it starts; a
    // second Register would only be refused.
    if (QVersionNumber::fromString(QString::fromLatin1(qVersion())) >= QVersionNumber(6, 10)) {
        qCInfo(waylandLog).noquote() << watched::kLeftToQt << qVersion() << "- it registers the app id" << appId
                                     << "at its start";
        return true;
    }
    return registerConnection(bus, appId);
}

bool registerConnection(const QDBusConnection& bus, const QString& appId) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                       QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                       QStringLiteral("Register"));
    call << appId << QVariantMap{};
    // Blocks the calling thread for up to 5 seconds; a timeout comes back as an error message, so
    // it ends as a refusal does.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCInfo(waylandLog).noquote() << watched::kHostRegistry << "app id" << appId << "not registered:"
                                     << reply.errorName() << reply.errorMessage();
        return false;
    }
    qCInfo(waylandLog).noquote() << watched::kRegisteredAs << appId;
    return true;
}

}  // namespace quillon::wayland
