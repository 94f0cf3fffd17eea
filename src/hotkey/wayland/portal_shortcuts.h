#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>

namespace quillon::wayland {

// The trigger for modifiers + a Windows virtual-key code in the notation the desktop's shortcut
// settings use ("CTRL+k", "CTRL+F1"); empty for keys whose symbol depends on the layout or that
// no key produces, where the user picks the trigger in the desktop's dialog instead.
QString preferredTrigger(quint32 modifiers, quint32 virtualKey);

// The desktop portal's global shortcuts (KDE Plasma 5.27+, GNOME 48+, Hyprland): Quillon names
// its shortcuts with a proposed trigger, the desktop binds them (it may let the user confirm
// or change the keys), and each press arrives as activated(id). Everything runs asynchronously,
// so a desktop that asks the user does not hold up the program's start.
class PortalShortcuts : public QObject {
    Q_OBJECT

public:
    // True when the portal offers global shortcuts.
    static bool offered(const QDBusConnection& bus);

    explicit PortalShortcuts(QDBusConnection bus, QObject* parent = nullptr);

    // Asks the desktop to bind one more shortcut. The session is opened with the first call;
    // each later call binds the whole list again, as the portal binds a session's list at once.
    void bind(const QString& id, const QString& description, const QString& trigger);

signals:
    void activated(const QString& id);
    // The desktop has answered a bind (for the settings window and the tests).
    void bindAnswered(bool bound);

private slots:
    void onActivated(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

private:
    struct Shortcut {
        QString id;
        QString description;
        QString trigger;
    };

    void createSession();
    void bindAll();

    QDBusConnection bus_;
    QList<Shortcut> shortcuts_;
    QString session_;
    bool creatingSession_ = false;
};

}  // namespace quillon::wayland
