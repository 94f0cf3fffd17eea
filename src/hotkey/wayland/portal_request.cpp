/*
 * Sends a desktop portal method call and hands the Response signal that follows to a callback, or
 * to a caller that waits for it. sendPortalRequest works out the request's object path from the
 * bus name and token, puts a PortalResponseWatch on it and only then makes the call; the path in
 * the reply is watched as well. A Response, a failed call and the timeout all end in finish, which
 * lets just the first of them through to the callback. The watch is a child of the context object:
 * if that dies first, the callback never runs.
 */
#include "hotkey/wayland/portal_request.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>

#include <optional>

namespace quillon::wayland {

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

// An answer without the key gives an empty string, which createSession takes as a failure.
QString portalSessionHandle(const QVariantMap& results) {
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    if (handle.userType() == qMetaTypeId<QDBusObjectPath>())
        return handle.value<QDBusObjectPath>().path();
    return handle.toString();
}

// Gives "quillon1", then "quillon2" and so on. The token becomes the last element of an object
// path, so it may hold only letters, digits and underscores.
QString newPortalToken() {
    static unsigned counter = 0;
    return QStringLiteral("quillon%1").arg(++counter);
}

QString portalRequestPath(const QDBusConnection& bus, const QString& token) {
    // ":1.42" becomes "1_42", as the portal writes the sender into the path.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // With sender 1_42 and token quillon3 this is
    // /org/freedesktop/portal/desktop/request/1_42/quillon3.
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

PortalResponseWatch::PortalResponseWatch(QDBusConnection bus, std::function<void(const PortalAnswer&)> done,
                                         std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), done_(std::move(done)) {
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] { finish(PortalAnswer{}); });
    // The bound runs from here, so it covers the method call as well as the user's time to answer.
    timeout_.start(timeout);
}

void PortalResponseWatch::watch(const QString& requestPath) {
    // The path in the reply may be the one already watched; finish walks paths_, so a second entry
    // would be closed and disconnected twice.
    if (paths_.contains(requestPath))
        return;
    paths_.append(requestPath);
    bus_.connect(kPortalService, requestPath, kRequestInterface, QStringLiteral("Response"), this,
                 SLOT(onResponse(QDBusMessage)));
}

void PortalResponseWatch::onResponse(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    // A signal with too few arguments is ignored; the request stays open until a complete one or
    // the timeout.
    if (args.size() < 2)
        return;
    PortalAnswer answer;
    switch (args.at(0).toUInt()) {
    case 0: answer.status = PortalAnswer::Status::Success; break;
    case 1: answer.status = PortalAnswer::Status::Cancelled; break;
    default: answer.status = PortalAnswer::Status::Ended; break;
    }
    answer.results = qdbus_cast<QVariantMap>(args.at(1));
    finish(answer);
}

void PortalResponseWatch::finish(const PortalAnswer& answer) {
    if (finished_)
        return;
    finished_ = true;
    timeout_.stop();
    for (const QString& path : std::as_const(paths_)) {
        // Given up on: the portal takes its question off the screen.
        if (answer.status == PortalAnswer::Status::NoAnswer)
            bus_.asyncCall(QDBusMessage::createMethodCall(kPortalService, path, kRequestInterface, QStringLiteral("Close")));
        bus_.disconnect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), this,
                        SLOT(onResponse(QDBusMessage)));
    }
    // Deletion waits for the event loop, since finish can run inside a slot of this object, and
    // done_ is still needed below.
    deleteLater();
    done_(answer);
}

void sendPortalRequest(QDBusConnection bus, const QDBusMessage& call, const QString& token, QObject* context,
                       std::function<void(const PortalAnswer&)> done, std::chrono::milliseconds timeout) {
    auto* watch = new PortalResponseWatch(bus, std::move(done), timeout, context);
    watch->watch(portalRequestPath(bus, token));
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), watch);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, watch, [watch, pending] {
        pending->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *pending;
        if (reply.isError()) {
            PortalAnswer answer;
            answer.status = PortalAnswer::Status::CallFailed;
            answer.error = reply.error().name() + QStringLiteral(": ") + reply.error().message();
            watch->finish(answer);
            return;
        }
        // Old portals chose the path themselves; listen there too.
        watch->watch(reply.value().path());
    });
}

PortalAnswer waitForPortalRequest(QDBusConnection bus, const QDBusMessage& call, const QString& token,
                                  std::chrono::milliseconds timeout) {
    QEventLoop loop;
    std::optional<PortalAnswer> answer;
    sendPortalRequest(
        std::move(bus), call, token, &loop,
        [&](const PortalAnswer& a) {
            answer = a;
            loop.quit();
        },
        timeout);
    // quit() has no effect before exec(), so an answer that is already there must not enter the
    // loop.
    if (!answer)
        loop.exec();
    return *answer;
}

QVariant portalProperty(const QDBusConnection& bus, const QString& interface, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    // The first call starts the portal and its backends, which takes seconds on a busy machine:
    // D-Bus's own bound.
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps the value in a variant of its own, which is taken off here.
    return qdbus_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

}  // namespace quillon::wayland
