#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace quillon::wayland {

// The trigger for modifiers + a Windows virtual-key code in the notation the desktop's shortcut
// settings use ("CTRL+k", "CTRL+F1"); empty for keys whose symbol depends on the layout or that
// no key produces, where the user picks the trigger in the desktop's dialog instead.
QString preferredTrigger(quint32 modifiers, quint32 virtualKey);

// The fixed name of Quillon's shortcuts session. KDE Plasma names the shortcut group in its
// settings after it and keeps the user's keys under that name from one run to the next.
inline const QString kShortcutsSessionToken = QStringLiteral("quillon");

// False on GNOME before 48, which has no global shortcuts of its own: a portal there may hand the
// calls to another desktop's backend, whose shortcuts never fire. desktops is
// XDG_CURRENT_DESKTOP, shellVersion GNOME Shell's version ("43.9"; empty where unknown).
bool desktopServesShortcuts(const QString& desktops, const QString& shellVersion);

// Where the portal refuses the shortcuts session for want of an app id, the session is asked for
// again on a new connection that registers appId as its first call. An unpacked Quillon writes
// its menu entry at its start, and a portal under load may not yet have seen the file when the
// app id is registered: that connection is then tied to the empty id for good, and the portal
// notices the file in its own time, with no signal to wait on.
struct AppIdRetry {
    QString appId;
    std::function<QDBusConnection()> newConnection;  // a new connection to the portal's bus
};

// The desktop portal's global shortcuts (KDE Plasma 5.27+, GNOME 48+, Hyprland): Quillon names
// its shortcuts with a proposed trigger, the desktop binds them (it may let the user confirm
// or change the keys), and each press arrives as activated(id). Everything runs asynchronously,
// so a desktop that asks the user does not hold up the program's start.
//
// Desktops bind in one of two ways. KDE Plasma 5.27 takes the shortcuts only from the session's
// creation (its BindShortcuts ignores the list and opens the system settings); the others bind
// what BindShortcuts passes. The list goes with CreateSession, and BindShortcuts follows only
// when the desktop's list of the session's shortcuts does not hold them all. A shortcut counts as
// bound when the desktop lists it, whatever BindShortcuts answered.
class PortalShortcuts : public QObject {
    Q_OBJECT

public:
    // True when the portal offers global shortcuts and the desktop serves them.
    static bool offered(const QDBusConnection& bus);

    explicit PortalShortcuts(QDBusConnection bus, AppIdRetry appIdRetry = {}, QObject* parent = nullptr);

    // Asks the desktop to bind one more shortcut (or the shortcut id again, with a new trigger).
    // The session is opened with the first call; each later call binds the whole list again, as
    // the portal binds a session's list at once.
    void bind(const QString& id, const QString& description, const QString& trigger);

    // The keys the desktop reports for the shortcut id, in its own words ("Ctrl+K"); empty until
    // the desktop has bound it or where it names no keys.
    QString boundTrigger(const QString& id) const { return boundTriggers_.value(id); }
    // True when the desktop has listed the shortcut id as bound (with keys or without).
    bool listsShortcut(const QString& id) const { return boundTriggers_.contains(id); }

signals:
    void activated(const QString& id);
    // The desktop has answered a bind (for the settings window and the tests).
    void bindAnswered(bool bound);
    // The portal refused the session for want of an app id, every retry too (bindAnswered(false)
    // follows): no shortcut this run.
    void appIdMissing();

private slots:
    void onActivated(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

private:
    struct Shortcut {
        QString id;
        QString description;
        QString trigger;
    };

    QVariant entries() const;
    void createSession();
    // After a refusal for want of an app id: the next try on a new connection, or the end.
    void retryForAppId();
    // Asks which shortcuts the session holds: notListed runs where the desktop's list lacks one of
    // ours (or the desktop does not answer), listed (where given) where it names all of them.
    void listShortcuts(std::function<void()> notListed, std::function<void()> listed = {});
    void bindAll();
    // Takes the desktop's list of bound shortcuts from an answer; true when it names every one of ours.
    bool takeBoundShortcuts(const QVariantMap& results);

    QDBusConnection bus_;
    QList<Shortcut> shortcuts_;
    QMap<QString, QString> boundTriggers_;
    QString session_;
    bool creatingSession_ = false;
    AppIdRetry appIdRetry_;
    int appIdRetries_ = 0;
    // The portal's version of GlobalShortcuts: from 2 on (xdg-desktop-portal 1.21) it passes on
    // presses only of shortcuts bound in the session itself.
    uint portalVersion_ = 0;
};

}  // namespace quillon::wayland
