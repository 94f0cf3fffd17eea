#include "hotkey/wayland/portal_keyboard.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>

#include <fcntl.h>

#include <utility>
#include <vector>

#include "desktop/character_names.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

namespace {

const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// "Remember the permission until the user revokes it."
constexpr uint kPersistUntilRevoked = 2;
// persist_mode and restore_token came with this version of the interface, and ConnectToEIS.
constexpr uint kFirstPersistingVersion = 2;
constexpr uint kFirstEisVersion = 2;

// How long the first keys of a new session wait: the desktop's question has just closed, and the
// desktop gives the keyboard back to the target only after its answer has reached us. A key sent
// before that goes nowhere.
constexpr int kFocusSettleMs = 300;
// A person takes longer than this to answer the desktop's question: a session restored by its
// token and started sooner was started without one, and the focus never left the target.
constexpr qint64 kQuickestAnswerMs = 250;

constexpr uint kReleased = 0;
constexpr uint kPressed = 1;

[[noreturn]] void failBeforeTyping(const QString& reason) {
    throw PortalKeyboardError(
        QStringLiteral("Quillon kann hier nicht tippen: %1 Es wurde nichts getippt.").arg(reason).toStdString());
}

// The character whose keys went to a keyboard the desktop removed meanwhile: GNOME 48 drops
// them, GNOME 50 takes them in the new layout, and its answer does not tell which.
QString mayHaveArrived(bool sentToRemoved, char32_t character) {
    return sentToRemoved ? QStringLiteral(" Das Zeichen %1 kann dennoch angekommen sein, in der neuen Belegung.")
                               .arg(characterName(character))
                         : QString();
}

PortalKeyboardError sessionEnded(char32_t next) {
    return PortalKeyboardError(QStringLiteral("Der Desktop hat die Steuerung der Tastatur beendet. Der Text "
                                              "wurde nur bis vor dem Zeichen %1 getippt.")
                                   .arg(characterName(next))
                                   .toStdString());
}

}  // namespace

bool PortalKeyboard::offered(const QDBusConnection& bus) {
    return (portalProperty(bus, kRemoteDesktop, QStringLiteral("AvailableDeviceTypes")).toUInt() & kKeyboardDevice) != 0;
}

PortalKeyboard::PortalKeyboard(QDBusConnection bus, const QString& tokenFile, std::unique_ptr<KeymapSource> keymap,
                               bool deadKeys, EisConnector connectEis, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      tokenFile_(tokenFile),
      keymap_(std::move(keymap)),
      composeLocale_(deadKeys ? composeLocaleInForce() : std::string()),
      connectEis_(std::move(connectEis)) {}

// Ends the desktop's "being controlled" indicator together with the program.
PortalKeyboard::~PortalKeyboard() {
    closeSession();
}

std::u32string PortalKeyboard::untypableCharacters(const QString& text) {
    return planFor(codePointsOf(text)).untypable;
}

LayoutKeyPlan PortalKeyboard::planFor(std::u32string_view text) {
    LiveKeymap keyboard = keymap_->current();
    if (eis_) {
        // The user's group and locks hold for the EIS keyboard too, unless the desktop tells its
        // group: the desktop applies them to it.
        std::string own = eis_->keymap();
        if (!own.empty())
            keyboard.keymap = std::move(own);
        if (const std::optional<std::uint32_t> group = eis_->group())
            keyboard.group = *group;
    }
    return planLayoutKeys(keyboard, text, composeLocale_);
}

namespace {

void failUnlessTypable(const LayoutKeyPlan& plan) {
    if (!plan.keymapUsable) {
        qCWarning(waylandLog) << "portal keyboard: the desktop gave no usable keymap";
        failBeforeTyping(QStringLiteral("die Tastaturbelegung des Desktops ist nicht bekannt."));
    }
    if (!plan.untypable.empty()) {
        qCWarning(waylandLog).noquote() << "portal keyboard: on no key of the layout:" << characterNames(plan.untypable);
        failBeforeTyping(QStringLiteral("die Tastaturbelegung hat keine Taste für %1.").arg(characterNames(plan.untypable)));
    }
}

}  // namespace

void PortalKeyboard::typeText(const QString& text) {
    const std::u32string characters = codePointsOf(text);
    LayoutKeyPlan plan = planFor(characters);
    failUnlessTypable(plan);
    if (plan.events.empty())
        return;
    const auto typing = stop_.begin();
    // The desktop's question runs the program's events: the press that stops the text may come here.
    if (!hasSession())
        startSession();
    // However the text ends (done, stopped, failed), after the keys held are released.
    const auto endSession = qScopeGuard([this] { endRestorableSession(); });
    if (eis_) {
        startCountingEis();
        plan = planFor(characters);
        failUnlessTypable(plan);
    }
    // Where the desktop replaces its EIS keyboard (a layout switch), the rest of the text is planned
    // against the new keyboard's keymap and typed from the first character the old one did not get.
    std::size_t from = 0;
    std::optional<std::size_t> switchedAt;
    twiceAfterSwitch_.reset();
    while (const std::optional<std::size_t> reached = typePlan(plan, characters, from)) {
        from = *reached;
        switchedAt = switchedAt.value_or(from);
        qCInfo(waylandLog).noquote() << watched::kEisKeyboardReplaced << from << "of" << characters.size()
                                     << "characters (and" << (sentToRemoved_ ? 1 : 0)
                                     << "unanswered); the rest goes against its keymap";
        plan = planFor(std::u32string_view(characters).substr(from));
        if (!plan.keymapUsable || !plan.untypable.empty()) {
            qCWarning(waylandLog).noquote() << "portal keyboard: the new layout has no key for"
                                            << characterNames(plan.untypable);
            throw PortalKeyboardError(QStringLiteral("Die Tastaturbelegung wurde während des Tippens gewechselt, "
                                                     "und die neue hat keine Taste für %1. %2%3")
                                          .arg(plan.keymapUsable ? characterNames(plan.untypable)
                                                                 : QStringLiteral("den Rest des Textes"),
                                               typedUpTo(from, characters.size(), characters[from]),
                                               mayHaveArrived(sentToRemoved_, characters[from]))
                                          .toStdString());
        }
    }
    // The keys the desktop had taken before the switch but the window had not yet handled are read
    // by the window in the new layout: neither Quillon nor the desktop can tell how many.
    if (switchedAt) {
        const QLocale german(QLocale::German, QLocale::Germany);
        const QString twice = *twiceAfterSwitch_ ? QStringLiteral(" Dieses Zeichen kann davor ein zweites Mal stehen, in "
                                                                  "der neuen Belegung getippt.")
                                                 : QString();
        throw PortalKeyboardError(
            QStringLiteral("Die Tastaturbelegung wurde während des Tippens gewechselt. Ab dem Zeichen %1, dem %2. "
                           "von %3, wurde der Text in der neuen Belegung getippt.%4 Zeichen davor, die das Fenster "
                           "beim Wechsel noch nicht verarbeitet hatte, können in der neuen Belegung angekommen sein: "
                           "bitte prüfen Sie den Text vor dieser Stelle.")
                .arg(characterName(characters[*switchedAt]), german.toString(static_cast<qulonglong>(*switchedAt + 1)),
                     german.toString(static_cast<qulonglong>(characters.size())), twice)
                .toStdString());
    }
}

bool PortalKeyboard::stopTyping() {
    if (!stop_.ask())
        return false;
    qCInfo(waylandLog) << "portal keyboard: the user stops the text";
    return true;
}

// Character by character, each with its level keys released again, so that between two of them
// no key is held and the text can stop there. The plan types the text from character `from` on.
std::optional<std::size_t> PortalKeyboard::typePlan(const LayoutKeyPlan& plan, std::u32string_view text,
                                                    std::size_t from) {
    std::vector<std::uint32_t> down;
    std::size_t first = 0;
    try {
        for (std::size_t typed = 0; typed < plan.characterEnds.size(); ++typed) {
            // A press of the hotkey reaches the program only while it takes its events.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (stop_.asked()) {
                waitForEis(text[from + typed]);
                // A keyboard the desktop removed meanwhile took fewer.
                const std::size_t done = eis_ ? eis_->keyboardRemoved().value_or(from + typed) : from + typed;
                throw TypingStopped(done, text.size(), text[done]);
            }
            // The character's last press makes it: that is the key whose arrival counts.
            std::size_t lastPress = first;
            for (std::size_t i = first; i < plan.characterEnds[typed]; ++i)
                if (plan.events[i].pressed)
                    lastPress = i;
            for (; first < plan.characterEnds[typed]; ++first) {
                const KeyCodeEvent& event = plan.events[first];
                if (event.pressed)
                    down.push_back(event.evdevCode);
                else
                    std::erase(down, event.evdevCode);
                sendKey(event);
                if (eis_ && first == lastPress)
                    eis_->markCharacter();
            }
            if (eis_ && first < plan.events.size()) {
                waitForEis(plan.events[first].character, 0);
                if (const auto reached = replacedEisKeyboard(text))
                    return reached;
            }
        }
        // The session may close now: every key has reached the desktop.
        waitForEis(0);
        return replacedEisKeyboard(text);
    } catch (const PortalKeyboardError&) {
        releaseAfterFailure(down);
        throw;
    }
}

// Where the desktop has removed its EIS keyboard: how many characters of the text reached it, once
// a new one takes the rest. (The keys held on the old one are let go with it.)
std::optional<std::size_t> PortalKeyboard::replacedEisKeyboard(std::u32string_view text) {
    const std::size_t marked = eis_ ? eis_->charactersMarked() : 0;
    const std::optional<std::size_t> reached = eis_ ? eis_->keyboardRemoved() : std::nullopt;
    if (!reached || *reached >= text.size())
        return std::nullopt;
    try {
        eis_->waitForNewKeyboard();
    } catch (const EisError& error) {
        qCWarning(waylandLog) << "portal keyboard:" << error.what();
        closeSession();
        throw PortalKeyboardError(QStringLiteral("Der Desktop hat seine Tastatur während des Tippens gewechselt (eine "
                                                 "andere Tastaturbelegung) und keine neue bereitgestellt. %1%2")
                                      .arg(typedUpTo(*reached, text.size(), text[*reached]),
                                           mayHaveArrived(marked > *reached, text[*reached]))
                                      .toStdString());
    }
    sentToRemoved_ = marked > *reached;
    // The character sent to the removed keyboard, typed again, may stand twice.
    if (!twiceAfterSwitch_)
        twiceAfterSwitch_ = sentToRemoved_;
    return reached;
}

// A session the desktop restores without asking ends with its text, and with it the desktop's
// "being controlled" indicator; the next text restores it by the token.
void PortalKeyboard::endRestorableSession() {
    if (!restorable_ || !hasSession())
        return;
    qCInfo(waylandLog) << watched::kSessionClosedUntilNext;
    closeSession();
}

void PortalKeyboard::startCountingEis() {
    try {
        eis_->startCounting();
    } catch (const EisError& error) {
        qCWarning(waylandLog) << "portal keyboard:" << error.what();
        closeSession();
        failBeforeTyping(QStringLiteral("der Desktop hat seine Tastatur gewechselt und keine neue bereitgestellt."));
    }
}

void PortalKeyboard::waitForEis(char32_t next, std::optional<std::size_t> unanswered) {
    if (!eis_)
        return;
    try {
        if (unanswered)
            eis_->waitUntilAnswered(*unanswered);
        else
            eis_->waitUntilTaken();
    } catch (const EisError& error) {
        qCWarning(waylandLog) << "portal keyboard:" << error.what();
        // Without its EIS the session takes no keys: the next text starts a new one.
        closeSession();
        // The keys sent since the last round trip may be lost with the connection.
        throw next ? sessionEnded(next)
                   : PortalKeyboardError("Der Desktop hat die Steuerung der Tastatur beendet, bevor er die letzten "
                                         "Zeichen des Textes angenommen hat.");
    }
}

// A level key left down would change every key the user presses next. (A failing EIS has closed
// its session already; the desktop lets go of the keys of a closed session.)
void PortalKeyboard::releaseAfterFailure(const std::vector<std::uint32_t>& down) {
    if (!hasSession())
        return;
    for (auto key = down.rbegin(); key != down.rend(); ++key) {
        const QDBusMessage reply = bus_.call(keyCall(*key, kReleased));
        if (reply.type() != QDBusMessage::ReplyMessage)
            qCWarning(waylandLog) << "portal keyboard: key" << *key << "not released:" << reply.errorMessage();
    }
}

QDBusMessage PortalKeyboard::keyCall(std::uint32_t evdevCode, uint state) const {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRemoteDesktop,
                                                       QStringLiteral("NotifyKeyboardKeycode"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap{} << static_cast<int>(evdevCode) << state;
    return call;
}

void PortalKeyboard::sendKey(const KeyCodeEvent& event) {
    // The events taken between characters may have brought the desktop's end of the session.
    if (!hasSession())
        throw sessionEnded(event.character);
    if (!eis_) {
        sendKeyCall(event);
        return;
    }
    try {
        eis_->send(event);
    } catch (const EisError& error) {
        qCWarning(waylandLog) << "portal keyboard:" << error.what();
        // Without its EIS the session takes no keys: the next text starts a new one.
        closeSession();
        throw sessionEnded(event.character);
    }
}

void PortalKeyboard::sendKeyCall(const KeyCodeEvent& event) {
    const QDBusMessage reply = bus_.call(keyCall(event.evdevCode, event.pressed ? kPressed : kReleased));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    qCWarning(waylandLog) << "portal keyboard: NotifyKeyboardKeycode" << event.evdevCode << "refused:"
                          << reply.errorName() << reply.errorMessage();
    // The desktop ended the session meanwhile (the user stopped the remote control): its Closed
    // signal waits in the queue, ahead of this reply.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!hasSession())
        throw sessionEnded(event.character);
    // Typing on would leave a gap in the text, so it stops here.
    throw PortalKeyboardError(QStringLiteral("Der Desktop hat eine Taste für das Zeichen %1 nicht angenommen. Der "
                                             "Text wurde nur bis vor diesem Zeichen getippt.")
                                  .arg(characterName(event.character))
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
    openSession();
    if (!connectEis_ || eisFailed_ || version_ < kFirstEisVersion || connectEis())
        return;
    eisFailed_ = true;
    // A session that has handed out its EIS takes no key calls.
    qCWarning(waylandLog) << "portal keyboard: EIS failed; keys go by key calls from now on, in a new session";
    closeSession();
    openSession();
}

bool PortalKeyboard::connectEis() {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRemoteDesktop,
                                                       QStringLiteral("ConnectToEIS"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap{};
    const QDBusMessage reply = bus_.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(waylandLog) << "portal keyboard: ConnectToEIS failed:" << reply.errorName() << reply.errorMessage();
        return false;
    }
    const auto socket = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    // The reply keeps its descriptor; the EIS connection gets a copy of its own.
    const int fd = socket.isValid() ? fcntl(socket.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) {
        qCWarning(waylandLog) << "portal keyboard: ConnectToEIS gave no usable socket";
        return false;
    }
    try {
        eis_ = connectEis_(fd);
    } catch (const EisError& error) {
        qCWarning(waylandLog) << "portal keyboard:" << error.what();
        return false;
    }
    qCInfo(waylandLog) << watched::kKeysThroughEis;
    return true;
}

void PortalKeyboard::openSession() {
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
        version_ = portalProperty(bus_, kRemoteDesktop, QStringLiteral("version")).toUInt();
        const bool persisting = version_ >= kFirstPersistingVersion;
        bool restoring = false;
        if (persisting) {
            select.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
            const QString saved = tokenFile_.read();
            restoring = !saved.isEmpty();
            if (restoring)
                select.insert(QStringLiteral("restore_token"), saved);
        }
        const QVariantList onSession{QVariant::fromValue(QDBusObjectPath(session_))};
        request(QStringLiteral("SelectDevices"), onSession, select);
        // No parent window: a Wayland program has no handle of its window to give.
        QElapsedTimer starting;
        starting.start();
        const QVariantMap started = request(QStringLiteral("Start"), onSession + QVariantList{QString()}, {});
        const bool asked = !restoring || starting.elapsed() >= kQuickestAnswerMs;
        if ((started.value(QStringLiteral("devices")).toUInt() & kKeyboardDevice) == 0) {
            qCWarning(waylandLog) << "portal keyboard: Start granted no keyboard";
            failBeforeTyping(QStringLiteral("die Erlaubnis, die Tastatur zu steuern, wurde nicht erteilt."));
        }
        restorable_ = false;
        if (persisting) {
            const QString token = started.value(QStringLiteral("restore_token")).toString();
            if (token.isEmpty())
                tokenFile_.remove();
            else
                tokenFile_.save(token);
            restorable_ = !token.isEmpty();
        }
        if (asked)
            waitForFocusToSettle();
    } catch (const PortalKeyboardError&) {
        closeSession();
        throw;
    }
}

void PortalKeyboard::waitForFocusToSettle() {
    QEventLoop loop;
    QTimer::singleShot(kFocusSettleMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void PortalKeyboard::onSessionClosed(const QDBusMessage&) {
    qCInfo(waylandLog) << "portal keyboard: the desktop closed the session; the next typing starts a new one";
    dropSession();
}

void PortalKeyboard::closeSession() {
    if (!hasSession())
        return;
    eis_.reset();
    bus_.call(QDBusMessage::createMethodCall(kPortalService, session_, kSessionInterface, QStringLiteral("Close")),
              QDBus::Block, 2000);
    dropSession();
}

void PortalKeyboard::dropSession() {
    eis_.reset();
    bus_.disconnect(kPortalService, session_, kSessionInterface, QStringLiteral("Closed"), this,
                    SLOT(onSessionClosed(QDBusMessage)));
    session_.clear();
}

}  // namespace quillon::wayland
