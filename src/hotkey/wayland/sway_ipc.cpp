/*
 * Asks sway over its IPC socket for the window tree and picks out the title of the focused window.
 * swayFocusedWindowTitle sends the request, reads the fixed-size header and then as many bytes as
 * it announces. The search itself is left to focusedTitleInTree, which needs no socket. Failures
 * on the way give std::nullopt.
 */
#include "hotkey/wayland/sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {
namespace {

const QByteArray kMagic = "i3-ipc";
constexpr quint32 kGetTree = 4;
constexpr int kHeaderSize = 14;  // magic, payload length, message type
constexpr int kAnswerMilliseconds = 500;
// A tree of some hundred windows is a few hundred KiB; a larger length is no sway answer.
constexpr quint32 kMaxPayload = 16 * 1024 * 1024;

// Searches depth first, tiled children before floating ones, and stops at the first node marked as
// focused.
std::optional<QJsonObject> focusedNode(const QJsonObject& node) {
    if (node.value(QLatin1String("focused")).toBool())
        return node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = focusedNode(child.toObject()))
                return found;
        }
    }
    return std::nullopt;
}

QByteArray header(quint32 length, quint32 type) {
    QByteArray bytes = kMagic;
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);  // the machine's byte order
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    return bytes;
}

// The answer may come in pieces, so this loops until size bytes are there. The time limit applies
// to each wait, not to the whole read.
bool readExactly(QLocalSocket& socket, QByteArray& into, qint64 size) {
    while (into.size() < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kAnswerMilliseconds))
            return false;
        into.append(socket.read(size - into.size()));
    }
    return true;
}

}  // namespace

std::optional<QString> focusedTitleInTree(const QByteArray& tree) {
    const QJsonDocument document = QJsonDocument::fromJson(tree);
    if (!document.isObject())
        return std::nullopt;
    const std::optional<QJsonObject> node = focusedNode(document.object());
    // Outputs and workspaces have names too, but they are no windows.
    if (!node)
        return std::nullopt;
    const QString type = node->value(QLatin1String("type")).toString();
    // A focused empty workspace has the type "workspace" and gives no title, while a window
    // without a name gives an empty one.
    if (type != QLatin1String("con") && type != QLatin1String("floating_con"))
        return std::nullopt;
    return node->value(QLatin1String("name")).toString();
}

std::optional<QString> swayFocusedWindowTitle() {
    const QString path = qEnvironmentVariable("SWAYSOCK");
    if (path.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kAnswerMilliseconds)) {
        qCWarning(waylandLog) << "sway does not answer on" << path << ":" << socket.errorString();
        return std::nullopt;
    }
    socket.write(header(0, kGetTree));
    QByteArray head;
    if (!socket.waitForBytesWritten(kAnswerMilliseconds) || !readExactly(socket, head, kHeaderSize) ||
        !head.startsWith(kMagic)) {
        qCWarning(waylandLog) << "sway gave no window tree on" << path;
        return std::nullopt;
    }
    // The length follows the six bytes of the magic, in the machine's byte order and not aligned
    // for a quint32.
    const quint32 length = qFromUnaligned<quint32>(head.constData() + kMagic.size());
    QByteArray tree;
    // The length is checked first, so one over the limit never starts a read.
    if (length > kMaxPayload || !readExactly(socket, tree, length)) {
        qCWarning(waylandLog) << "sway's window tree is cut short or too long:" << length << "bytes";
        return std::nullopt;
    }
    return focusedTitleInTree(tree);
}

}  // namespace quillon::wayland
