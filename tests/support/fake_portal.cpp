// A stand-in for the desktop portal on a private session bus, for the portal client's tests.
// It owns org.freedesktop.portal.Desktop, answers the remote desktop and global shortcuts calls
// the way the real portal does (a Request path returned at once, the result as that request's
// Response signal afterwards) and writes each call it receives as one line to the log file.
//
//   fake_portal --log FILE [--version N] [--no-shortcuts] [--shortcuts-from-session]
//               [--shortcuts-version N]
//               [--no-remote-desktop] [--refuse-consent]
//               [--reject-keycode N] [--close-at-keycode N]
//               [--registry] [--bind-response N] [--refuse-bind]
//               [--shortcut-at-start] [--shortcut-at-keycode N]
//               [--app-id-required] [--app-info-missing N]
//
// --app-id-required refuses GlobalShortcuts.CreateSession to a connection that registered no app
// id, as portal 1.21 does; --app-info-missing N refuses the first N Register calls as a portal
// that has not yet seen the program's desktop file (the connection stays free to register).
//
// Keys by keysym are logged and answered with success, whatever would become of them: the real
// desktops do the same, so a client must never rely on them.
//
// --shortcut-at-start and --shortcut-at-keycode play a user who presses the bound shortcut
// (Activated, id "quillon-hotkey") while the desktop asks for consent, or as the Nth key event with
// that key code comes (counting presses and releases; N given as CODE or CODE:NTH).
//
// Driven by the tests through /control (interface quillon.test.FakePortal):
//   CloseSessions()   the desktop ends every open session (Closed signal)
//   Activate(s id)    the user presses the bound shortcut id
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// Imitates the portal's D-Bus side in one process: main turns the options into a Settings value,
// puts a single FakePortal object on the bus and runs the event loop. Incoming calls enter through
// handleMessage, which picks a handler by interface; the handler logs the call, updates the sets
// of sessions and connections, and replies. Calls of the Request kind also get a Response signal
// on the next turn of the event loop. Remote desktop and shortcut sessions share one set of open
// handles, so closing the sessions ends both kinds. A client has to create a session before it
// starts or binds it, and start it before key codes are accepted.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kGlobalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kControl = QStringLiteral("quillon.test.FakePortal");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");

// The defaults describe a cooperative desktop: both interfaces offered, consent given and
// shortcuts bound as BindShortcuts passes them. Each option departs from that in one respect. The
// key codes default to -1, meaning that no key triggers the behaviour; 0 would not do, since it is
// a number a client could send.
struct Settings {
    QString logFile;
    uint version = 2;
    bool shortcuts = true;
    bool shortcutsFromSession = false;
    uint shortcutsVersion = 1;
    bool remoteDesktop = true;
    bool refuseConsent = false;
    int rejectedKeycode = -1;
    int closingKeycode = -1;  // the user ends the session as this key comes
    bool registry = false;    // the host registry of portal 1.19+
    uint bindResponse = 0;    // BindShortcuts' answer code; it binds all the same
    bool refuseBind = false;  // the user cancels BindShortcuts: code 1, nothing bound
    bool shortcutAtStart = false;
    int shortcutKeycode = -1;  // the user presses the shortcut as this key's event number
    int shortcutEvent = 1;     // shortcutEvent comes
    bool appIdRequired = false;
    int appInfoMissing = 0;  // Register calls refused before the desktop file is seen
};

// "key=value" for each option, sorted; the per-call handle tokens are left out.
QString describeOptions(const QVariantMap& options) {
    QStringList parts;
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        if (it.key() != QLatin1String("handle_token") && it.key() != QLatin1String("session_handle_token"))
            parts << it.key() + QLatin1Char('=') + it.value().toString();
    return parts.join(QLatin1Char(' '));
}

// One entry of a shortcut list, a(sa{sv}) on the bus.
struct Shortcut {
    QString id;
    QVariantMap properties;
};

// Writes the D-Bus structure (sa{sv}). The order of the two fields is the wire format and has to
// match the reading operator below. QtDBus finds both operators through the registration in main,
// and the list type builds on them.
QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order in which they stand on the bus; extracting them in another order
// would not fit the signature.
const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// One virtual object serves the portal path, the paths below it and /control, so sessions need no
// objects of their own: a session is just its path in sessions_. Handlers return true once they
// have replied and false for a member they don't know, which leaves the error reply to QtDBus.
class FakePortal : public QDBusVirtualObject {
public:
    // Opening in append mode keeps the lines of an earlier run, so a fake started again with the
    // same file continues the log. Without a writable log the tests would have nothing to read,
    // hence the abort instead of running on.
    FakePortal(QDBusConnection bus, Settings settings) : bus_(std::move(bus)), settings_(std::move(settings)) {
        log_.setFileName(settings_.logFile);
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            qFatal("fake portal: cannot write %s", qPrintable(settings_.logFile));
    }

    QString introspect(const QString&) const override { return {}; }

    // The order of the checks matters. Control calls come first and leave no trace in associated_,
    // so a test can steer the fake without affecting app id registration. The registry comes
    // before the insert because Register has to find out whether the connection made an earlier
    // call; inserted first, it would refuse itself. With the registry switched off, a Register
    // call falls through, ties its connection and ends as unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString interface = message.interface();
        const QString member = message.member();
        if (interface == kControl)
            return control(message);
        if (interface == kRegistry && settings_.registry)
            return registerApp(message);
        // As on the real portal, any call ties its connection to an app id (the empty one).
        associated_.insert(message.service());
        if (interface == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get"))
            return property(message);
        if (interface == kRemoteDesktop && settings_.remoteDesktop)
            return remoteDesktop(message);
        if (interface == kGlobalShortcuts && settings_.shortcuts)
            return globalShortcuts(message);
        // Closing is matched by the path the call was sent to, not by an argument. The handle
        // leaves both sets, so later calls naming it are treated as calls on an unknown session.
        // No Closed signal follows, as the client ended the session itself.
        if (interface == kSession && member == QLatin1String("Close")) {
            record(QStringLiteral("Session.Close"));
            sessions_.remove(message.path());
            started_.remove(message.path());
            reply(message, {});
            return true;
        }
        return false;
    }

private:
    // The temporary stream hands its text to the file when it is destroyed, and the flush then
    // passes it on to the system. Handlers record before they reply, so a test that has received
    // the reply finds the line already in the file. Property reads and control calls are not
    // recorded.
    void record(const QString& line) {
        QTextStream(&log_) << line << '\n';
        log_.flush();
    }

    // The id is taken only as a connection's first call.
    bool registerApp(const QDBusMessage& message) {
        const QString appId = message.arguments().value(0).toString();
        if (associated_.contains(message.service())) {
            record(QStringLiteral("HostRegistry.Register %1 refused: already associated").arg(appId));
            fail(message, QStringLiteral("Could not register app ID: Connection already associated with an application ID"));
            return true;
        }
        // The count runs over the whole life of the fake, not per connection: with a setting of 2,
        // the first two calls that get this far fail and the third succeeds. The name is
        // deliberately not added to associated_ here, otherwise the client's next attempt would
        // fail as already associated.
        if (missingAppInfos_ < settings_.appInfoMissing) {
            ++missingAppInfos_;
            record(QStringLiteral("HostRegistry.Register %1 refused: app info not found").arg(appId));
            fail(message, QStringLiteral("Could not register app ID: App info not found for '%1'").arg(appId));
            return true;
        }
        associated_.insert(message.service());
        registered_.insert(message.service());
        record(QStringLiteral("HostRegistry.Register %1").arg(appId));
        reply(message, {});
        return true;
    }

    void reply(const QDBusMessage& call, const QVariantList& arguments) {
        bus_.send(call.createReply(arguments));
    }

    void fail(const QDBusMessage& call, const QString& text) {
        bus_.send(call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"), text));
    }

    // The Request path comes back as the call's reply; the Response follows, as on the real portal.
    void answer(const QDBusMessage& call, const QVariantMap& options, uint response, const QVariantMap& results) {
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        QString token = options.value(QStringLiteral("handle_token")).toString();
        if (token.isEmpty())
            token = QStringLiteral("fake%1").arg(++counter_);
        const QString request = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        reply(call, {QVariant::fromValue(QDBusObjectPath(request))});
        // The zero timer delays the signal until control is back in the event loop, so the reply
        // carrying the path is sent first. The values are captured by copy because the caller's
        // locals are gone by then.
        QTimer::singleShot(0, [this, request, response, results] {
            QDBusMessage signal =
                QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                           QStringLiteral("Response"));
            signal << response << results;
            bus_.send(signal);
        });
    }

    // Builds the handle like a request path, but under /session/, and enters it as open at once.
    // Nothing is started or bound yet; Start and bind do that. Sessions without a token draw on
    // the same counter_ as requests, so their generated names don't repeat one another.
    QString newSession(const QDBusMessage& call, const QVariantMap& options) {
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        QString token = options.value(QStringLiteral("session_handle_token")).toString();
        if (token.isEmpty())
            token = QStringLiteral("fake%1").arg(++counter_);
        const QString session = kPath + QStringLiteral("/session/") + sender + QLatin1Char('/') + token;
        sessions_.insert(session);
        return session;
    }

    bool property(const QDBusMessage& message) {
        const QString interface = message.arguments().value(0).toString();
        const QString name = message.arguments().value(1).toString();
        // The value stays invalid for an unknown property and also for an interface switched off
        // by an option, so both end in the same error and a client asking for the version sees the
        // interface as absent. The values are unsigned on purpose: the QVariant's type decides the
        // type sent on the bus.
        QVariant value;
        if (interface == kRemoteDesktop && settings_.remoteDesktop && name == QLatin1String("version"))
            value = settings_.version;
        else if (interface == kRemoteDesktop && settings_.remoteDesktop && name == QLatin1String("AvailableDeviceTypes"))
            value = uint{7};
        else if (interface == kGlobalShortcuts && settings_.shortcuts && name == QLatin1String("version"))
            value = settings_.shortcutsVersion;
        if (!value.isValid()) {
            bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                               QStringLiteral("No such interface or property")));
            return true;
        }
        // Properties.Get returns a variant, so the value is wrapped in QDBusVariant; sent bare, it
        // would have the signature of a plain number.
        reply(message, {QVariant::fromValue(QDBusVariant(value))});
        return true;
    }

    bool remoteDesktop(const QDBusMessage& message) {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        // SelectDevices and CreateSession carry their options as the last argument, whatever its
        // index. An empty argument list is harmless: value(-1) gives an invalid QVariant, which
        // casts to an empty map.
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(args.size() - 1));
        if (member == QLatin1String("CreateSession")) {
            record(QStringLiteral("RemoteDesktop.CreateSession"));
            // The new handle goes into the results as a string, while the calls that use the
            // session later pass it as an object path in their first argument.
            answer(message, options, 0, {{QStringLiteral("session_handle"), newSession(message, options)}});
            return true;
        }
        const QString session = qdbus_cast<QDBusObjectPath>(args.value(0)).path();
        if (member == QLatin1String("SelectDevices")) {
            record(QStringLiteral("RemoteDesktop.SelectDevices %1").arg(describeOptions(options)));
            // Only the presence of persist_mode is remembered, not its value; Start looks it up to
            // decide whether to hand out a restore token.
            persist_[session] = options.contains(QStringLiteral("persist_mode"));
            answer(message, options, sessions_.contains(session) ? 0 : 2, {});
            return true;
        }
        if (member == QLatin1String("Start")) {
            const QVariantMap startOptions = qdbus_cast<QVariantMap>(args.value(2));
            record(QStringLiteral("RemoteDesktop.Start"));
            // A refusal and an unknown session both give response 1 with no results, and the
            // session stays out of started_, so later key codes for it fail.
            if (settings_.refuseConsent || !sessions_.contains(session)) {
                answer(message, startOptions, 1, {});
                return true;
            }
            // The session counts as started before the shortcut press is played, and the press is
            // signalled before Start's reply and Response. A client under test therefore has to
            // cope with an Activated signal while it still waits for consent.
            started_.insert(session);
            if (settings_.shortcutAtStart)
                pressShortcut();
            QVariantMap results{{QStringLiteral("devices"), uint{1}}};
            // The number rises with each token handed out, fake-token-1, then fake-token-2, so a
            // test can tell whether the client keeps the newest one.
            if (persist_.value(session))
                results.insert(QStringLiteral("restore_token"), QStringLiteral("fake-token-%1").arg(++tokens_));
            answer(message, startOptions, 0, results);
            return true;
        }
        if (member == QLatin1String("ConnectToEIS")) {
            record(QStringLiteral("RemoteDesktop.ConnectToEIS"));
            connectToEis(message, session);
            return true;
        }
        if (member == QLatin1String("NotifyKeyboardKeysym")) {
            // The keysym is written in hexadecimal, so 65293 appears as keysym=0xff0d. The session
            // isn't checked: the reply is a success even for one that was never started.
            record(QStringLiteral("RemoteDesktop.NotifyKeyboardKeysym keysym=0x%1 state=%2")
                       .arg(args.value(2).toInt(), 0, 16)
                       .arg(args.value(3).toUInt()));
            reply(message, {});
            return true;
        }
        if (member == QLatin1String("NotifyKeyboardKeycode")) {
            const int keycode = args.value(2).toInt();
            const uint state = args.value(3).toUInt();
            record(QStringLiteral("RemoteDesktop.NotifyKeyboardKeycode keycode=%1 state=%2").arg(keycode).arg(state));
            // The session is closed before the checks below, so the very key event that triggers
            // it is answered with "Session is not started", after the Closed signal has gone out.
            // The started_ condition keeps a stray key for a dead session from ending the others.
            if (keycode == settings_.closingKeycode && started_.contains(session))
                closeSessions();
            // The counter moves only for the chosen key code, and the comparison is for equality,
            // so the press is played once. With 28:2, the press of key 28 counts as 1 and its
            // release as 2, and the shortcut fires at the release. Events that are refused below
            // count too.
            if (keycode == settings_.shortcutKeycode && ++shortcutKeyEvents_ == settings_.shortcutEvent)
                pressShortcut();
            if (!started_.contains(session))
                fail(message, QStringLiteral("Session is not started"));
            else if (eisSessions_.contains(session))
                fail(message, QStringLiteral("Session is connected to EIS"));
            else if (keycode == settings_.rejectedKeycode)
                fail(message, QStringLiteral("Invalid keycode"));
            else
                reply(message, {});
            return true;
        }
        return false;
    }

    // KDE Plasma 5.27 binds the shortcuts passed with CreateSession and answers BindShortcuts by
    // opening its settings; the portal's documented way binds what BindShortcuts passes.
    bool globalShortcuts(const QDBusMessage& message) {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        // This check stands before the session is created, so a refused client leaves no handle
        // behind. Only a successful Register puts a connection into registered_; being associated
        // through some other call is not enough.
        if (member == QLatin1String("CreateSession") && settings_.appIdRequired &&
            !registered_.contains(message.service())) {
            record(QStringLiteral("GlobalShortcuts.CreateSession refused: no app id"));
            bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                                               QStringLiteral("An app id is required")));
            return true;
        }
        if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
            const ShortcutList shortcuts = readShortcuts(options.value(QStringLiteral("shortcuts")));
            record(QStringLiteral("GlobalShortcuts.CreateSession session_handle_token=%1 shortcuts: %2")
                       .arg(options.value(QStringLiteral("session_handle_token")).toString(), describe(shortcuts)));
            const QString session = newSession(message, options);
            // In this mode the binding is complete before the Response is sent, and BindShortcuts
            // later leaves it untouched, whatever it passes. In the other mode the shortcuts given
            // here are only logged.
            if (settings_.shortcutsFromSession)
                bind(session, shortcuts);
            answer(message, options, 0, {{QStringLiteral("session_handle"), session}});
            return true;
        }
        const QString session = qdbus_cast<QDBusObjectPath>(args.value(0)).path();
        if (member == QLatin1String("ListShortcuts")) {
            record(QStringLiteral("GlobalShortcuts.ListShortcuts"));
            answer(message, qdbus_cast<QVariantMap>(args.value(1)), sessions_.contains(session) ? 0 : 2,
                   {{QStringLiteral("shortcuts"), boundList()}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            const ShortcutList shortcuts = readShortcuts(args.value(1));
            record(QStringLiteral("GlobalShortcuts.BindShortcuts %1").arg(describe(shortcuts)));
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(3));
            if (!sessions_.contains(session) || settings_.refuseBind) {
                // An unknown session gives 2 even when the user is set to refuse; 1 is kept for a
                // refusal on an open session. In both cases an existing binding stays as it was.
                answer(message, options, sessions_.contains(session) ? 1 : 2, {});
                return true;
            }
            if (!settings_.shortcutsFromSession)
                bind(session, shortcuts);
            // A non-zero code comes with empty results although the shortcuts have just been
            // bound. The client can find out that the binding exists through ListShortcuts or by
            // receiving Activated.
            if (settings_.bindResponse != 0)
                answer(message, options, settings_.bindResponse, {});
            else
                answer(message, options, 0, {{QStringLiteral("shortcuts"), boundList()}});
            return true;
        }
        return false;
    }

    using ShortcutList = QList<QPair<QString, QVariantMap>>;

    // A nested list arrives as a QDBusArgument that still has to be unpacked. If the option is
    // absent the QVariant is invalid and can't convert, so the result is an empty list rather than
    // an error.
    static ShortcutList readShortcuts(const QVariant& value) {
        ShortcutList shortcuts;
        if (!value.canConvert<QDBusArgument>())
            return shortcuts;
        for (const Shortcut& shortcut : qdbus_cast<QList<Shortcut>>(value.value<QDBusArgument>()))
            shortcuts.append({shortcut.id, shortcut.properties});
        return shortcuts;
    }

    // Gives for example "id=quillon-hotkey description=Open preferred_trigger=CTRL+k", with "; "
    // between several shortcuts and an empty string for none.
    static QString describe(const ShortcutList& shortcuts) {
        QStringList parts;
        for (const auto& [id, properties] : shortcuts)
            parts << QStringLiteral("id=%1 %2").arg(id, describeOptions(properties));
        return parts.join(QStringLiteral("; "));
    }

    // The desktop binds the proposed trigger and names it its own way ("CTRL+k" as "Ctrl+K").
    // As GNOME's: version 2 only, for a started session, once; the session takes no key calls after.
    // The socket's other end stays with the fake: the program's side is all the tests look at.
    void connectToEis(const QDBusMessage& message, const QString& session) {
        if (settings_.version < 2) {
            bus_.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")));
            return;
        }
        int ends[2];
        // The socket pair is created last, after the session checks have passed, so a refused call
        // has no descriptors to clean up.
        if (!started_.contains(session) || eisSessions_.contains(session) ||
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            fail(message, QStringLiteral("Cannot connect to EIS"));
            return;
        }
        eisSessions_.insert(session);
        // The fake's end is kept open on purpose: if it were closed, the program would see its
        // connection end at once.
        eisEnds_.push_back(ends[0]);
        reply(message, {QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))});
        // QDBusUnixFileDescriptor holds its own duplicate, so this copy can be closed as soon as
        // the reply is sent. Left open, it would keep the program's side of the socket alive in
        // this process.
        close(ends[1]);
    }

    // There is one binding for the whole fake: a new call replaces the session and the triggers of
    // the one before. A shortcut without a preferred trigger is still bound, with an empty
    // trigger; the check is needed because back() must not be called on an empty string.
    void bind(const QString& session, const ShortcutList& shortcuts) {
        bound_ = session;
        boundTriggers_.clear();
        for (const auto& [id, properties] : shortcuts) {
            QString trigger = properties.value(QStringLiteral("preferred_trigger")).toString();
            trigger.replace(QStringLiteral("CTRL+"), QStringLiteral("Ctrl+"));
            if (!trigger.isEmpty())
                trigger.back() = trigger.back().toUpper();
            boundTriggers_.append({id, trigger});
        }
    }

    // The list has to be a QList<Shortcut>, the type registered in main, for QtDBus to be able to
    // send it inside the results map.
    QVariant boundList() const {
        QList<Shortcut> list;
        for (const auto& [id, trigger] : boundTriggers_)
            list.append({id, {{QStringLiteral("description"), QStringLiteral("bound")},
                              {QStringLiteral("trigger_description"), trigger}}});
        return QVariant::fromValue(list);
    }

    // Sends Closed from each session's own path, where its client listens. The handles are cleared
    // after the loop because removing them inside it would disturb the iteration. The binding in
    // bound_ survives, so a later Activate still names the closed session.
    void closeSessions() {
        for (const QString& session : std::as_const(sessions_)) {
            bus_.send(QDBusMessage::createSignal(session, kSession, QStringLiteral("Closed")) << QVariantMap{});
            started_.remove(session);
        }
        sessions_.clear();
    }

    // The signal leaves ahead of the reply to the call during which the user pressed the keys.
    void pressShortcut(const QString& id = QStringLiteral("quillon-hotkey")) {
        // With nothing bound, the signal names a path that newSession can't produce, since its
        // paths have a sender and a token after /session/. A client that checks the session can be
        // tested with it.
        const QString session = bound_.isEmpty() ? kPath + QStringLiteral("/session/unbound") : bound_;
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kGlobalShortcuts, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << QDateTime::currentMSecsSinceEpoch()
               << QVariantMap{};
        bus_.send(signal);
    }

    bool control(const QDBusMessage& message) {
        if (message.member() == QLatin1String("CloseSessions")) {
            closeSessions();
            reply(message, {});
            return true;
        }
        if (message.member() == QLatin1String("Activate")) {
            pressShortcut(message.arguments().value(0).toString());
            reply(message, {});
            return true;
        }
        return false;
    }

    QDBusConnection bus_;
    Settings settings_;
    QFile log_;
    // Open handles of both kinds. started_ is kept a subset: Start adds only handles found here,
    // and both ways of closing remove them from the two sets.
    QSet<QString> sessions_;
    QSet<QString> started_;
    QSet<QString> eisSessions_;  // sessions that handed out their EIS: they refuse key calls
    std::vector<int> eisEnds_;
    // Unique names of connections already tied to an app id, including the empty one; registered_
    // holds those of them that got there through Register.
    QSet<QString> associated_;
    QMap<QString, bool> persist_;
    QString bound_;
    QList<QPair<QString, QString>> boundTriggers_;
    QSet<QString> registered_;  // connections that registered an app id
    int missingAppInfos_ = 0;
    int counter_ = 0;
    int shortcutKeyEvents_ = 0;
    int tokens_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both types have to be registered before the first message carrying them is read or sent, the
    // element as well as the list.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("log"), QStringLiteral("Call log"), QStringLiteral("file")},
                       {QStringLiteral("version"), QStringLiteral("RemoteDesktop version"), QStringLiteral("n")},
                       {QStringLiteral("no-shortcuts"), QStringLiteral("Offer no GlobalShortcuts")},
                       {QStringLiteral("shortcuts-from-session"),
                        QStringLiteral("Bind the shortcuts CreateSession passes, as KDE Plasma 5.27 does")},
                       {QStringLiteral("shortcuts-version"),
                        QStringLiteral("GlobalShortcuts version (2: xdg-desktop-portal 1.21+)"), QStringLiteral("n")},
                       {QStringLiteral("no-remote-desktop"), QStringLiteral("Offer no RemoteDesktop")},
                       {QStringLiteral("refuse-consent"), QStringLiteral("The user refuses Start")},
                       {QStringLiteral("reject-keycode"), QStringLiteral("Key code to refuse"), QStringLiteral("n")},
                       {QStringLiteral("close-at-keycode"), QStringLiteral("Key code that ends the session"),
                        QStringLiteral("n")},
                       {QStringLiteral("registry"), QStringLiteral("Offer the host registry (portal 1.19+)")},
                       {QStringLiteral("bind-response"),
                        QStringLiteral("BindShortcuts' answer code, binding all the same (as GNOME 48.0 answers 2)"),
                        QStringLiteral("n")},
                       {QStringLiteral("refuse-bind"), QStringLiteral("The user cancels BindShortcuts")},
                       {QStringLiteral("shortcut-at-start"), QStringLiteral("The user presses the shortcut during Start")},
                       {QStringLiteral("shortcut-at-keycode"),
                        QStringLiteral("Key code (CODE or CODE:NTH event) at which the user presses the shortcut"),
                        QStringLiteral("n")},
                       {QStringLiteral("app-id-required"),
                        QStringLiteral("Refuse the shortcuts session to a connection without an app id (portal 1.21)")},
                       {QStringLiteral("app-info-missing"),
                        QStringLiteral("Refuse the first N Register calls: the desktop file is not seen yet"),
                        QStringLiteral("n")}});
    parser.process(app);
    Settings settings;
    settings.logFile = parser.value(QStringLiteral("log"));
    // Options whose default isn't zero are read only when given: toUInt() and toInt() turn a
    // missing value into 0, which would replace version 2 or make key code 0 the rejected one.
    // Options that default to 0, such as bind-response, need no such check.
    if (parser.isSet(QStringLiteral("version")))
        settings.version = parser.value(QStringLiteral("version")).toUInt();
    settings.shortcuts = !parser.isSet(QStringLiteral("no-shortcuts"));
    settings.shortcutsFromSession = parser.isSet(QStringLiteral("shortcuts-from-session"));
    if (parser.isSet(QStringLiteral("shortcuts-version")))
        settings.shortcutsVersion = parser.value(QStringLiteral("shortcuts-version")).toUInt();
    settings.remoteDesktop = !parser.isSet(QStringLiteral("no-remote-desktop"));
    settings.refuseConsent = parser.isSet(QStringLiteral("refuse-consent"));
    if (parser.isSet(QStringLiteral("reject-keycode")))
        settings.rejectedKeycode = parser.value(QStringLiteral("reject-keycode")).toInt();
    settings.registry = parser.isSet(QStringLiteral("registry"));
    settings.bindResponse = parser.value(QStringLiteral("bind-response")).toUInt();
    settings.refuseBind = parser.isSet(QStringLiteral("refuse-bind"));
    if (parser.isSet(QStringLiteral("close-at-keycode")))
        settings.closingKeycode = parser.value(QStringLiteral("close-at-keycode")).toInt();

    settings.appIdRequired = parser.isSet(QStringLiteral("app-id-required"));
    settings.appInfoMissing = parser.value(QStringLiteral("app-info-missing")).toInt();
    settings.shortcutAtStart = parser.isSet(QStringLiteral("shortcut-at-start"));
    if (parser.isSet(QStringLiteral("shortcut-at-keycode"))) {
        // "28:2" gives key code 28 and its second event; a plain "28" has no second part, so the
        // fallback "1" selects the first event.
        const QStringList at = parser.value(QStringLiteral("shortcut-at-keycode")).split(QLatin1Char(':'));
        settings.shortcutKeycode = at.value(0).toInt();
        settings.shortcutEvent = at.value(1, QStringLiteral("1")).toInt();
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    FakePortal portal(bus, settings);
    // SubPath brings calls on the paths below the portal's, such as Close on a session handle, to
    // the same object. /control is registered without it, as it has no paths beneath it.
    if (!bus.registerVirtualObject(kPath, &portal, QDBusConnection::SubPath) ||
        !bus.registerVirtualObject(QStringLiteral("/control"), &portal))
        qFatal("fake portal: cannot register its objects");
    // The name last: whoever sees it owned may call at once.
    if (!bus.registerService(kService))
        qFatal("fake portal: cannot own %s", qPrintable(kService));
    return app.exec();
}
