/*
 * Offers global shortcuts to the desktop portal and reports each press as a signal carrying the
 * shortcut's id. bind() keeps the shortcuts in shortcuts_, and an empty session_ together with
 * creatingSession_ decides whether a new one is bound at once, starts a session, or waits for the
 * session under way. From CreateSession the answers lead on to ListShortcuts and, where needed,
 * BindShortcuts, ending in bindAnswered. When the portal wants an app id, new connections are
 * tried, and bus_ is swapped before the session is asked for again. The free functions turn key
 * codes into trigger names and judge whether the desktop serves shortcuts at all.
 */
#include "hotkey/wayland/portal_shortcuts.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>

#include "desktop/hotkeys.h"
#include "hotkey/wayland/host_registry.h"
#include "hotkey/wayland/portal_request.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

// The a(sa{sv}) list BindShortcuts takes: each shortcut's id with its description and trigger.
struct PortalShortcutEntry {
    QString id;
    // Outgoing entries carry "description" and perhaps "preferred_trigger"; in the portal's
    // answers "trigger_description" is read.
    QVariantMap properties;
};

namespace {

const QString kGlobalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The portal's answer to a program it knows by no app id (xdg-desktop-portal 1.21+).
bool refusedForWantOfAppId(const PortalAnswer& answer) {
    // All three tests are needed: NotAllowed alone may refuse for another reason, which a new
    // connection would not cure. The error holds name and text, so the name is matched at the
    // start and the wording anywhere.
    return answer.status == PortalAnswer::Status::CallFailed &&
           answer.error.startsWith(QStringLiteral("org.freedesktop.portal.Error.NotAllowed")) &&
           answer.error.contains(QStringLiteral("app id"), Qt::CaseInsensitive);
}

// Tries on new connections and the pause before the first; each pause doubles the one before, so
// the portal has some 6 s in all to notice the menu entry.
constexpr int kAppIdRetries = 5;
constexpr int kFirstAppIdPauseMs = 200;

}  // namespace

// Field order is the wire format: id then properties gives (sa{sv}). Qt also derives the type's
// D-Bus signature from this operator when the type is registered. Both operators stand outside the
// unnamed namespace so that argument-dependent lookup finds them from Qt's templates.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

// Must read in the order the other operator writes, or the fields of an answer no longer line up.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

namespace {

// Keys whose symbol is the same on every layout; letters and digits are handled apart.
struct NamedKey {
    quint32 virtualKey;
    xkb_keysym_t keysym;
};

// A key missing here and outside keysymOf's ranges ends as NoSymbol, so its shortcut goes to the
// desktop without a suggested trigger.
constexpr std::array kNamedKeys{
    NamedKey{0x08, XKB_KEY_BackSpace}, NamedKey{0x09, XKB_KEY_Tab},    NamedKey{0x0D, XKB_KEY_Return},
    NamedKey{0x1B, XKB_KEY_Escape},    NamedKey{0x20, XKB_KEY_space},  NamedKey{0x21, XKB_KEY_Prior},
    NamedKey{0x22, XKB_KEY_Next},      NamedKey{0x23, XKB_KEY_End},    NamedKey{0x24, XKB_KEY_Home},
    NamedKey{0x25, XKB_KEY_Left},      NamedKey{0x26, XKB_KEY_Up},     NamedKey{0x27, XKB_KEY_Right},
    NamedKey{0x28, XKB_KEY_Down},      NamedKey{0x2D, XKB_KEY_Insert}, NamedKey{0x2E, XKB_KEY_Delete},
};

// The ranges work by offset because both numberings run without gaps: 'C' is 'A' + 2 and gives
// XKB_KEY_c, 0x87 is 0x70 + 23 and gives F24. Letters map to the lower-case keysym; Shift is told
// by its own prefix in the trigger.
xkb_keysym_t keysymOf(quint32 virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XKB_KEY_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XKB_KEY_0 + (virtualKey - '0');
    if (virtualKey >= 0x60 && virtualKey <= 0x69)  // number block
        return XKB_KEY_KP_0 + (virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87)  // F1 to F24
        return XKB_KEY_F1 + (virtualKey - 0x70);
    for (const NamedKey& key : kNamedKeys)
        if (key.virtualKey == virtualKey)
            return key.keysym;
    return XKB_KEY_NoSymbol;
}

}  // namespace

}  // namespace quillon::wayland

// The macro specialises a template of the global namespace, so the namespace is closed around it.
// It has to come before the code below that puts the type into a QVariant.
Q_DECLARE_METATYPE(quillon::wayland::PortalShortcutEntry)

namespace quillon::wayland {

// Builds the trigger text the portal takes as a suggestion: Control and Shift with 'Q' give
// "CTRL+SHIFT+q". Modifier bits other than the three tested are left out. An empty result means no
// suggestion, and entries() then omits the property.
QString preferredTrigger(quint32 modifiers, quint32 virtualKey) {
    const xkb_keysym_t keysym = keysymOf(virtualKey);
    if (keysym == XKB_KEY_NoSymbol)
        return {};
    char name[64];
    // The call returns the name's length, or a negative number for an invalid keysym.
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return {};
    QString trigger;
    if (modifiers & Modifier::Control)
        trigger += QStringLiteral("CTRL+");
    if (modifiers & Modifier::Alt)
        trigger += QStringLiteral("ALT+");
    if (modifiers & Modifier::Shift)
        trigger += QStringLiteral("SHIFT+");
    return trigger + QString::fromLatin1(name);
}

// False just for a GNOME desktop whose version is known and below 48: "ubuntu:GNOME" with "47.5"
// gives 47 and false, with "48.1" true. An empty or unreadable version counts as served, so a
// failed query does not take the shortcuts away.
bool desktopServesShortcuts(const QString& desktops, const QString& shellVersion) {
    // The variable is a colon-separated list; whole entries are compared, so a name that merely
    // contains GNOME does not match.
    if (!desktops.split(QLatin1Char(':')).contains(QStringLiteral("GNOME"), Qt::CaseInsensitive))
        return true;
    bool known = false;
    const int major = shellVersion.section(QLatin1Char('.'), 0, 0).toInt(&known);
    return !known || major >= 48;
}

namespace {

// Blocks the caller for up to 2 s. An error or timeout gives an empty string, which
// desktopServesShortcuts takes as unknown.
QString gnomeShellVersion(const QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps its value in a D-Bus variant, hence the two steps of unwrapping.
    return qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
}

}  // namespace

bool PortalShortcuts::offered(const QDBusConnection& bus) {
    if (!portalProperty(bus, kGlobalShortcuts, QStringLiteral("version")).isValid())
        return false;
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // The substring test merely spares other desktops the blocking call to the shell; the decision
    // itself is made on whole entries.
    if (desktopServesShortcuts(desktops, desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive)
                                                 ? gnomeShellVersion(bus)
                                                 : QString()))
        return true;
    qCInfo(waylandLog) << "global shortcuts: not used, GNOME Shell before 48 serves none";
    return false;
}

// The version is read through bus_, as the parameter has been moved from. Without the interface
// the property is invalid and toUInt() gives 0, which takes the path for portals below version 2.
PortalShortcuts::PortalShortcuts(QDBusConnection bus, AppIdRetry appIdRetry, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      appIdRetry_(std::move(appIdRetry)),
      portalVersion_(portalProperty(bus_, kGlobalShortcuts, QStringLiteral("version")).toUInt()) {
    // Both the entry and its list need registering before a message with them is sent or read, as
    // QtDBus cannot marshal an unknown type.
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    // Activated comes from the portal's common object, not from a session's path, so it can be
    // connected before a session exists; onActivated sorts out the session.
    bus_.connect(kPortalService, kPortalPath, kGlobalShortcuts, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusMessage)));
}

// A known id is overwritten, so shortcuts_ holds each id once. With a session open the whole list
// is bound again, not just the new entry. While a session is being created nothing is sent: the
// answer's check against shortcuts_ finds the new id missing and binds it.
void PortalShortcuts::bind(const QString& id, const QString& description, const QString& trigger) {
    const auto same = std::find_if(shortcuts_.begin(), shortcuts_.end(),
                                   [&id](const Shortcut& shortcut) { return shortcut.id == id; });
    if (same != shortcuts_.end())
        *same = {id, description, trigger};
    else
        shortcuts_.append({id, description, trigger});
    if (!session_.isEmpty())
        bindAll();
    else if (!creatingSession_)
        createSession();
}

// Carries every shortcut, as both CreateSession and BindShortcuts are given the full list.
QVariant PortalShortcuts::entries() const {
    QList<PortalShortcutEntry> entries;
    for (const Shortcut& shortcut : shortcuts_) {
        QVariantMap properties{{QStringLiteral("description"), shortcut.description}};
        if (!shortcut.trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), shortcut.trigger);
        entries.append({shortcut.id, properties});
    }
    return QVariant::fromValue(entries);
}

// The shortcuts go along as an option for desktops that take them with the session. The same token
// must stand in the options and in the call to sendPortalRequest, which derives the path to watch
// from it.
void PortalShortcuts::createSession() {
    creatingSession_ = true;
    const QString token = newPortalToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kGlobalShortcuts,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), kShortcutsSessionToken},
                        {QStringLiteral("shortcuts"), entries()}};
    sendPortalRequest(bus_, call, token, this, [this](const PortalAnswer& answer) {
        // Cleared first, so that after a failure the next bind() can try afresh; retryForAppId
        // sets it again for as long as it is trying.
        creatingSession_ = false;
        session_ = portalSessionHandle(answer.results);
        // Success without a handle is a failure too, since the later calls need the session's
        // path.
        if (answer.status != PortalAnswer::Status::Success || session_.isEmpty()) {
            session_.clear();
            // The failure the rings wait for is logged once the tries are over.
            if (refusedForWantOfAppId(answer) && !appIdRetry_.appId.isEmpty() && appIdRetry_.newConnection) {
                qCWarning(waylandLog) << "global shortcuts: CreateSession refused for want of an app id:" << answer.error;
                retryForAppId();
                return;
            }
            qCWarning(waylandLog) << watched::kCreateSessionFailed << static_cast<int>(answer.status)
                                  << answer.error;
            emit bindAnswered(false);
            return;
        }
        bus_.connect(kPortalService, session_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"),
                     this, SLOT(onSessionClosed(QDBusMessage)));
        // A desktop that took the shortcuts with the session (Plasma 5.27 to 6.6) is done;
        // BindShortcuts there would only open its settings at every start. A portal of version 2
        // lists shortcuts granted in an earlier session but passes on their presses only once this
        // session has bound them (Plasma 6.7): there they are bound again, which the desktop
        // answers without a question.
        if (portalVersion_ >= 2)
            listShortcuts([this] { bindAll(); }, [this] { bindAll(); });
        else
            listShortcuts([this] { bindAll(); });
    });
}

// Called once per failed attempt, whether the bus, the registration or CreateSession failed. Five
// calls schedule a try; the sixth finds the count at kAppIdRetries and gives up, so bindAnswered
// is emitted once for the whole series.
void PortalShortcuts::retryForAppId() {
    if (appIdRetries_ == kAppIdRetries) {
        qCWarning(waylandLog).noquote() << watched::kCreateSessionFailed << "the portal took the app id"
                                        << appIdRetry_.appId << "on none of" << kAppIdRetries
                                        << "new connections: no shortcut this run";
        emit appIdMissing();
        emit bindAnswered(false);
        return;
    }
    // Shifted by the count before it is raised: 200, 400, 800, 1600 and 3200 ms, 6200 ms in all.
    const int pauseMs = kFirstAppIdPauseMs << appIdRetries_;
    ++appIdRetries_;
    qCWarning(waylandLog).noquote() << "global shortcuts: app id" << appIdRetry_.appId << "- try" << appIdRetries_
                                    << "of" << kAppIdRetries << "on a new connection in" << pauseMs << "ms";
    // Keeps bind() from starting a session of its own during the pause; what it adds meanwhile
    // goes along in createSession's entries().
    creatingSession_ = true;
    QTimer::singleShot(pauseMs, this, [this] {
        QDBusConnection fresh = appIdRetry_.newConnection();
        if (!fresh.isConnected()) {
            qCWarning(waylandLog) << "global shortcuts: no new connection to the bus:" << fresh.lastError().message();
            retryForAppId();
            return;
        }
        if (!registerConnection(fresh, appIdRetry_.appId)) {
            // Qt keeps a named connection open until it is removed by name, so each refused one
            // would otherwise stay behind.
            QDBusConnection::disconnectFromBus(fresh.name());
            retryForAppId();
            return;
        }
        // Has to come before bus_ is replaced: afterwards the old connection could no longer be
        // reached here to end its subscription.
        bus_.disconnect(kPortalService, kPortalPath, kGlobalShortcuts, QStringLiteral("Activated"), this,
                        SLOT(onActivated(QDBusMessage)));
        bus_ = fresh;
        bus_.connect(kPortalService, kPortalPath, kGlobalShortcuts, QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusMessage)));
        // The app id was registered for this very connection, so the session must be asked for on
        // it.
        createSession();
    });
}

// Asks which shortcuts the session holds. When all are there, listed runs if given, else
// bindAnswered(true) is emitted. When one is missing or the call failed, notListed runs, and
// answering is up to it.
void PortalShortcuts::listShortcuts(std::function<void()> notListed, std::function<void()> listed) {
    const QString token = newPortalToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kGlobalShortcuts,
                                                       QStringLiteral("ListShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap{{QStringLiteral("handle_token"), token}};
    sendPortalRequest(bus_, call, token, this, [this, notListed = std::move(notListed),
                                                listed = std::move(listed)](const PortalAnswer& answer) {
        if (answer.status == PortalAnswer::Status::Success && takeBoundShortcuts(answer.results)) {
            if (listed) {
                qCInfo(waylandLog) << "global shortcuts: listed from an earlier session, bound for this one:"
                                   << boundTriggers_;
                listed();
                return;
            }
            qCInfo(waylandLog) << watched::kListedAsBound << boundTriggers_;
            emit bindAnswered(true);
            return;
        }
        if (answer.status != PortalAnswer::Status::Success)
            qCWarning(waylandLog) << "global shortcuts: ListShortcuts failed:" << static_cast<int>(answer.status)
                                  << answer.error;
        notListed();
    });
}

// True when each shortcut of ours is in the answer; extra ones do no harm. With "a" and "b" wanted
// and just "a" listed it returns false, yet boundTriggers_ then holds "a". An answer without the
// list leaves boundTriggers_ as it was.
bool PortalShortcuts::takeBoundShortcuts(const QVariantMap& results) {
    const auto found = results.constFind(QStringLiteral("shortcuts"));
    if (found == results.constEnd())
        return false;
    // QtDBus delivers a list of structures still packed as a QDBusArgument, which the cast unpacks
    // with operator>>.
    const auto listed = qdbus_cast<QList<PortalShortcutEntry>>(found->value<QDBusArgument>());
    QMap<QString, QString> triggers;
    for (const PortalShortcutEntry& entry : listed)
        triggers.insert(entry.id, entry.properties.value(QStringLiteral("trigger_description")).toString());
    boundTriggers_ = triggers;
    return std::all_of(shortcuts_.cbegin(), shortcuts_.cend(),
                       [&triggers](const Shortcut& shortcut) { return triggers.contains(shortcut.id); });
}

// Binding again could put the desktop's question to the user out of the blue; the hotkey by
// "quillon --picker" still works, so the end is only logged.
void PortalShortcuts::onSessionClosed(const QDBusMessage&) {
    qCWarning(waylandLog) << "global shortcuts: the desktop closed the session; the hotkey is unbound";
    // With session_ empty, a later bind() starts a new session instead of binding to the closed
    // one.
    session_.clear();
    boundTriggers_.clear();
}

// Needs an open session, as its path is the first argument. Success or not, the outcome reaches
// the caller through bindAnswered.
void PortalShortcuts::bindAll() {
    const QString token = newPortalToken();
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kGlobalShortcuts,
                                                       QStringLiteral("BindShortcuts"));
    // No parent window: a Wayland program has no handle of its window to give.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << entries() << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    sendPortalRequest(bus_, call, token, this, [this](const PortalAnswer& answer) {
        if (answer.status == PortalAnswer::Status::Success) {
            takeBoundShortcuts(answer.results);
            qCInfo(waylandLog) << watched::kBound << boundTriggers_;
            emit bindAnswered(true);
            return;
        }
        // What counts is the desktop's list: GNOME 48's portal answers a bind the user confirmed
        // with code 2 all the same.
        qCWarning(waylandLog) << watched::kBindAnswered << static_cast<int>(answer.status)
                              << answer.error << "- asking the desktop which shortcuts it holds";
        // Without a second callback, listShortcuts itself emits bindAnswered(true) if all are
        // held. The callback given reports failure rather than binding again, so a refusing
        // desktop cannot cause an endless round of bind and list.
        listShortcuts([this] {
            qCWarning(waylandLog) << watched::kNotAllListed;
            emit bindAnswered(false);
        });
    });
}

// The first argument is the session's path, the second the shortcut's id. Presses for another
// session, such as one already closed, are dropped, as is a message too short to hold both.
void PortalShortcuts::onActivated(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() < 2 || qdbus_cast<QDBusObjectPath>(args.at(0)).path() != session_)
        return;
    // A press that opens nothing can then be told from one the desktop never passed on.
    qCInfo(waylandLog) << watched::kActivated << args.at(1).toString();
    emit activated(args.at(1).toString());
}

}  // namespace quillon::wayland
