#include "hotkey/wayland/portal_keyboard.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QEventLoop>

#include <xkbcommon/xkbcommon.h>

#include <utility>
#include <vector>

#include "hotkey/wayland/key_plan.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

namespace {

const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// "Remember the permission until the user revokes it."
constexpr uint kPersistUntilRevoked = 2;
// persist_mode and restore_token came with this version of the interface.
constexpr uint kFirstPersistingVersion = 2;

constexpr uint kReleased = 0;
constexpr uint kPressed = 1;

QString characterName(char32_t c) {
    return QStringLiteral("„%1“ (U+%2)")
        .arg(QString::fromUcs4(&c, 1), QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

[[noreturn]] void failBeforeTyping(const QString& reason) {
    throw PortalKeyboardError(
        QStringLiteral("Quillon kann hier nicht tippen: %1 Es wurde nichts getippt.").arg(reason).toStdString());
}

struct CharacterKey {
    char32_t character;
    int keysym;
};

// The text's code points; a lone surrogate stays as it is (QString::toUcs4 would make it U+FFFD
// and type a character the text does not hold).
std::vector<char32_t> codePoints(const QString& text) {
    std::vector<char32_t> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            points.push_back(unit.unicode());
        }
    }
    return points;
}

// Every character's keysym, checked before anything is typed.
std::vector<CharacterKey> keysymsFor(const QString& text) {
    std::vector<CharacterKey> keys;
    for (const char32_t c : codePoints(text)) {
        const std::uint32_t keysym = keysymFor(c);
        if (keysym == XKB_KEY_NoSymbol) {
            qCWarning(waylandLog).noquote() << "portal keyboard: no keysym for" << characterName(c);
            failBeforeTyping(QStringLiteral("für das Zeichen %1 gibt es keine Taste.").arg(characterName(c)));
        }
        keys.push_back({c, static_cast<int>(keysym)});
    }
    return keys;
}

}  // namespace

bool PortalKeyboard::offered(const QDBusConnection& bus) {
    return (portalProperty(bus, kRemoteDesktop, QStringLiteral("AvailableDeviceTypes")).toUInt() & kKeyboardDevice) != 0;
}

PortalKeyboard::PortalKeyboard(QDBusConnection bus, const QString& tokenFile, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), tokenFile_(tokenFile) {}

// Ends the desktop's "being controlled" indicator together with the program.
PortalKeyboard::~PortalKeyboard() {
    closeSession();
}

void PortalKeyboard::typeText(const QString& text) {
    const std::vector<CharacterKey> keys = keysymsFor(text);
    if (keys.empty())
        return;
    if (!hasSession())
        startSession();
    for (const CharacterKey& key : keys) {
        sendKeysym(key.keysym, kPressed, key.character);
        sendKeysym(key.keysym, kReleased, key.character);
    }
}

void PortalKeyboard::sendKeysym(int keysym, uint state, char32_t character) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRemoteDesktop,
                                                       QStringLiteral("NotifyKeyboardKeysym"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap{} << keysym << state;
    const QDBusMessage reply = bus_.call(call);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    qCWarning(waylandLog) << "portal keyboard: NotifyKeyboardKeysym" << Qt::hex << keysym << "refused:"
                          << reply.errorName() << reply.errorMessage();
    // The desktop ended the session meanwhile (the user stopped the remote control): its Closed
    // signal waits in the queue, ahead of this reply.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!hasSession())
        throw PortalKeyboardError(QStringLiteral("Der Desktop hat die Steuerung der Tastatur beendet. Der Text "
                                                 "wurde nur bis vor dem Zeichen %1 getippt.")
                                      .arg(characterName(character))
                                      .toStdString());
    // GNOME answers so for a keysym that its keymap lacks. Typing on would leave a gap in the
    // text, so it stops here.
    throw PortalKeyboardError(QStringLiteral("Der Desktop hat das Zeichen %1 nicht angenommen. Der Text wurde "
                                             "nur bis vor diesem Zeichen getippt.")
                                  .arg(characterName(character))
                                  .toStdString());
}

QVariantMap PortalKeyboard::request(const QString& method, QVariantList arguments, QVariantMap options) {
    const QString token = newPortalToken();
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRemoteDesktop, method);
    arguments.append(options);
    call.setArguments(arguments);
    const PortalAnswer answer = waitForPortalRequest(bus_, call, token);
    switch (answer.status) {
    case PortalAnswer::Status::Success:
        return answer.results;
    case PortalAnswer::Status::Cancelled:
        qCWarning(waylandLog) << "portal keyboard:" << method << "refused by the user";
        failBeforeTyping(QStringLiteral("die Erlaubnis, die Tastatur zu steuern, wurde nicht erteilt."));
    case PortalAnswer::Status::Ended:
        qCWarning(waylandLog) << "portal keyboard:" << method << "ended by the desktop";
        failBeforeTyping(QStringLiteral("der Desktop hat die Steuerung der Tastatur abgebrochen."));
    case PortalAnswer::Status::CallFailed:
        qCWarning(waylandLog) << "portal keyboard:" << method << "failed:" << answer.error;
        failBeforeTyping(QStringLiteral("das Desktop-Portal lässt die Tastatur nicht steuern (%1).").arg(answer.error));
    case PortalAnswer::Status::NoAnswer:
        qCWarning(waylandLog) << "portal keyboard:" << method << "unanswered";
        failBeforeTyping(QStringLiteral("das Desktop-Portal hat nicht geantwortet."));
    }
    Q_UNREACHABLE();
}

void PortalKeyboard::startSession() {
    QVariantMap create{{QStringLiteral("session_handle_token"), newPortalToken()}};
    const QString session = portalSessionHandle(request(QStringLiteral("CreateSession"), {}, create));
    if (session.isEmpty()) {
        qCWarning(waylandLog) << "portal keyboard: CreateSession gave no session handle";
        failBeforeTyping(QStringLiteral("das Desktop-Portal hat keine Sitzung eröffnet."));
    }
    session_ = session;
    bus_.connect(kPortalService, session_, kSessionInterface, QStringLiteral("Closed"), this,
                 SLOT(onSessionClosed(QDBusMessage)));
    try {
        QVariantMap select{{QStringLiteral("types"), kKeyboardDevice}};
        const bool persisting =
            portalProperty(bus_, kRemoteDesktop, QStringLiteral("version")).toUInt() >= kFirstPersistingVersion;
        if (persisting) {
            select.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
            const QString saved = tokenFile_.read();
            if (!saved.isEmpty())
                select.insert(QStringLiteral("restore_token"), saved);
        }
        const QVariantList onSession{QVariant::fromValue(QDBusObjectPath(session_))};
        request(QStringLiteral("SelectDevices"), onSession, select);
        // No parent window: a Wayland program has no handle of its window to give.
        const QVariantMap started = request(QStringLiteral("Start"), onSession + QVariantList{QString()}, {});
        if ((started.value(QStringLiteral("devices")).toUInt() & kKeyboardDevice) == 0) {
            qCWarning(waylandLog) << "portal keyboard: Start granted no keyboard";
            failBeforeTyping(QStringLiteral("die Erlaubnis, die Tastatur zu steuern, wurde nicht erteilt."));
        }
        if (persisting) {
            const QString token = started.value(QStringLiteral("restore_token")).toString();
            if (token.isEmpty())
                tokenFile_.remove();
            else
                tokenFile_.save(token);
        }
    } catch (const PortalKeyboardError&) {
        closeSession();
        throw;
    }
}

void PortalKeyboard::onSessionClosed(const QDBusMessage&) {
    qCInfo(waylandLog) << "portal keyboard: the desktop closed the session; the next typing starts a new one";
    dropSession();
}

void PortalKeyboard::closeSession() {
    if (!hasSession())
        return;
    bus_.call(QDBusMessage::createMethodCall(kPortalService, session_, kSessionInterface, QStringLiteral("Close")),
              QDBus::Block, 2000);
    dropSession();
}

void PortalKeyboard::dropSession() {
    bus_.disconnect(kPortalService, session_, kSessionInterface, QStringLiteral("Closed"), this,
                    SLOT(onSessionClosed(QDBusMessage)));
    session_.clear();
}

}  // namespace quillon::wayland
