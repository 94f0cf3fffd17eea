/*
 * Carries a fixed one-line request from a later start of the program to the one already running,
 * over a local socket. The sending side connects, writes and leaves without waiting for a reply.
 * The listening side first probes the name, then clears it and listens, and turns each well-formed
 * request into pickerRequested. Both sides must use the same socket name, and the listener needs a
 * running event loop, since connections and data reach it as Qt signals.
 */
#include "hotkey/wayland/picker_request.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {
namespace {

const QByteArray kPickerRequest = "picker\n";
constexpr int kConnectMilliseconds = 1000;

}  // namespace

QString PickerRequests::socketNameFor(const QString& appDir) {
    // cleanPath makes "/opt/quillon/" and "/opt/quillon" hash alike. Only 16 hex digits are kept
    // because the system limits the length of a socket path.
    const auto folderHash = QCryptographicHash::hash(QDir::cleanPath(appDir).toUtf8(), QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(16);
    // The runtime folder belongs to the user alone; without one, Qt's temporary folder is used
    // and the socket itself is restricted to the user.
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QStringLiteral("quillon-%1.sock").arg(QString::fromLatin1(folderHash));
    return runtimeDir.isEmpty() ? name : QDir(runtimeDir).filePath(name);
}

bool PickerRequests::handToRunningInstance(const QString& socketName) {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(kConnectMilliseconds))
        return false;
    socket.write(kPickerRequest);
    // True means the bytes have left this process, not that the other one has acted on them. The
    // waits block, so this works before any event loop runs.
    const bool sent = socket.waitForBytesWritten(kConnectMilliseconds);
    socket.disconnectFromServer();
    return sent;
}

PickerRequests::PickerRequests(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)) {
    // The option takes effect only if set before listen().
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &PickerRequests::onNewConnection);
}

bool PickerRequests::listen() {
    // Listening would replace the socket of a running Quillon, so ask first.
    QLocalSocket probe;
    probe.connectToServer(socketName_);
    // The probe sends nothing, so the instance that answers sees a connection without data and
    // emits no signal.
    if (probe.waitForConnected(kConnectMilliseconds)) {
        qCWarning(waylandLog) << "another Quillon already answers picker requests on" << socketName_;
        return false;
    }
    QLocalServer::removeServer(socketName_);  // left behind by a Quillon that has ended
    if (server_.listen(socketName_))
        return true;
    qCWarning(waylandLog) << "cannot listen for picker requests on" << socketName_ << ":" << server_.errorString();
    return false;
}

void PickerRequests::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Data may come in pieces: "pic" has no line end and fewer than 7 bytes, so it waits
            // for the next readyRead. A short wrong line such as "x\n" goes on and is rejected
            // below.
            if (!socket->canReadLine() && socket->bytesAvailable() < kPickerRequest.size())
                return;
            const QByteArray request = socket->read(kPickerRequest.size());
            socket->disconnectFromServer();
            if (request == kPickerRequest)
                emit pickerRequested();
            else
                qCWarning(waylandLog) << "ignored a request that is no picker request:" << request.left(40);
        });
    }
}

}  // namespace quillon::wayland
