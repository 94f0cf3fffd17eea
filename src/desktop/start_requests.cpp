/*
 * Passes a request from a later start to the process already running, over a local socket whose
 * name socketNameFor derives from the program folder. The later start calls handToRunningInstance,
 * which sends one line; the running one calls listen, reads that line in onNewConnection and lets
 * answer turn it into a signal. The exchange goes one way: no reply comes back.
 */
#include "desktop/start_requests.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QStandardPaths>

namespace quillon {
namespace {

Q_LOGGING_CATEGORY(lcStarts, "quillon.desktop.starts")

const QByteArray kPickerRequest = "picker\n";
const QByteArray kFrontRequest = "front\n";
// The length of the longer request: the six letters of "picker" and its newline. A longer request
// must raise it.
constexpr qsizetype kLongestRequest = 7;
constexpr int kConnectMilliseconds = 1000;

}  // namespace

// The path is cleaned first, so "/opt/quillon/" and "/opt/quillon" give the same name. Links are
// not resolved: a folder reached through one hashes differently.
QString StartRequests::socketNameFor(const QString& appDir) {
    const auto folderHash = QCryptographicHash::hash(QDir::cleanPath(appDir).toUtf8(), QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(16);
    // The runtime folder belongs to the user alone; without one, Qt's temporary folder is used
    // and the socket itself is restricted to the user.
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QStringLiteral("quillon-%1.sock").arg(QString::fromLatin1(folderHash));
    return runtimeDir.isEmpty() ? name : QDir(runtimeDir).filePath(name);
}

bool StartRequests::handToRunningInstance(const QString& socketName, Request request,
                                          const std::function<void()>& beforeSending) {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(kConnectMilliseconds))
        return false;
    // Runs after connecting, so it is skipped when nobody listens, and before the write, so it is
    // finished when the request arrives.
    if (beforeSending)
        beforeSending();
    socket.write(request == Request::Picker ? kPickerRequest : kFrontRequest);
    // Waits here because the caller may have no event loop running. True means the bytes were
    // written, not that the request was acted on.
    const bool sent = socket.waitForBytesWritten(kConnectMilliseconds);
    socket.disconnectFromServer();
    return sent;
}

StartRequests::StartRequests(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)) {
    // Takes effect when the socket is created, so it must be set before listen.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &StartRequests::onNewConnection);
}

bool StartRequests::listen() {
    // Listening would replace the socket of a running Quillon, so ask first.
    QLocalSocket probe;
    probe.connectToServer(socketName_);
    if (probe.waitForConnected(kConnectMilliseconds)) {
        qCWarning(lcStarts) << "another Quillon already answers later starts on" << socketName_;
        return false;
    }
    QLocalServer::removeServer(socketName_);  // left behind by a Quillon that has ended
    if (server_.listen(socketName_))
        return true;
    qCWarning(lcStarts) << "cannot listen for later starts on" << socketName_ << ":" << server_.errorString();
    return false;
}

void StartRequests::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request may arrive in pieces: "pic" waits for more. Seven bytes without a newline
            // cannot become a valid request, so they are read and ignored instead of waiting on.
            if (!socket->canReadLine() && socket->bytesAvailable() < kLongestRequest)
                return;
            const QByteArray request = socket->readLine(kLongestRequest + 1);
            socket->disconnectFromServer();
            if (request == kPickerRequest)
                answer(Request::Picker);
            else if (request == kFrontRequest)
                answer(Request::Front);
            else
                qCWarning(lcStarts) << "ignored a request of no later start:" << request.left(40);
        });
    }
}

void StartRequests::answer(Request request) {
    if (request == Request::Picker && isSignalConnected(QMetaMethod::fromSignal(&StartRequests::pickerRequested))) {
        emit pickerRequested();
        return;
    }
    if (request == Request::Picker)
        qCInfo(lcStarts) << "a picker request where the hotkey is reserved on the desktop: the main window comes to the front";
    qCInfo(lcStarts) << "a later start from the same folder: the main window comes to the front";
    emit frontRequested();
}

}  // namespace quillon
