#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <functional>

namespace quillon::wayland {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// How long a portal may take to answer a request. The answer to a question put to the user
// (may Quillon type, which shortcut) waits for the user, so the bound is generous.
inline constexpr std::chrono::milliseconds kPortalAnswerTimeout = std::chrono::minutes(2);

// A portal's answer to one request.
struct PortalAnswer {
    enum class Status {
        Success,     // Response 0
        Cancelled,   // Response 1: the user said no
        Ended,       // Response 2: the desktop ended the request in another way
        CallFailed,  // the method call itself returned an error
        NoAnswer,    // no Response within the bound
    };
    Status status = Status::NoAnswer;
    QVariantMap results;
    QString error;  // the D-Bus error name and text, for CallFailed
};

// The session handle from a CreateSession answer: documented as a string, though an object path
// is taken too.
QString portalSessionHandle(const QVariantMap& results);

// A name for a request or session handle that is unique within this connection.
QString newPortalToken();

// The object path a portal gives the request with this handle_token.
QString portalRequestPath(const QDBusConnection& bus, const QString& token);

// A portal method that answers through an org.freedesktop.portal.Request object: the call
// returns the request's path at once, the result follows later as its Response signal. The
// watch on the expected path is set up before the call, so no answer can be missed.
// call's options must carry "handle_token" = token.
void sendPortalRequest(QDBusConnection bus, const QDBusMessage& call, const QString& token,
                       QObject* context, std::function<void(const PortalAnswer&)> done,
                       std::chrono::milliseconds timeout = kPortalAnswerTimeout);

// The same, waiting in a local event loop for the answer.
PortalAnswer waitForPortalRequest(QDBusConnection bus, const QDBusMessage& call, const QString& token,
                                  std::chrono::milliseconds timeout = kPortalAnswerTimeout);

// Reads one property of the portal object; an invalid QVariant when the portal or the
// interface is missing.
QVariant portalProperty(const QDBusConnection& bus, const QString& interface, const QString& name);

// Listens for one request's Response signal (used by sendPortalRequest).
class PortalResponseWatch : public QObject {
    Q_OBJECT

public:
    PortalResponseWatch(QDBusConnection bus, std::function<void(const PortalAnswer&)> done,
                        std::chrono::milliseconds timeout, QObject* parent);

    void watch(const QString& requestPath);
    void finish(const PortalAnswer& answer);

private slots:
    void onResponse(const QDBusMessage& message);

private:
    QDBusConnection bus_;
    std::function<void(const PortalAnswer&)> done_;
    QStringList paths_;
    QTimer timeout_;
    bool finished_ = false;
};

}  // namespace quillon::wayland
