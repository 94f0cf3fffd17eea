#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "desktop/atom_table.h"
#include "desktop/hotkeys.h"
#include "hotkey/wayland/portal_shortcuts.h"

namespace quillon::wayland {

// The keys a desktop reports for a bound shortcut, as the settings window shows them: KDE's
// "Ctrl+K" stays; GNOME's "Press <Control>k" becomes "Ctrl+K" too.
QString readableDesktopKeys(QString keys);

// Hotkeys through the portal's global shortcuts: a window that answers its hotkeys gets its
// combination proposed to the desktop, and each press reaches its WMHotKey(id) as on X11.
// Registrations that would only reserve a combination (windows without WMHotKey) are not
// passed on: the desktop would ask the user to bind a key that does nothing.
class PortalHotkeys : public Hotkeys {
public:
    explicit PortalHotkeys(std::unique_ptr<PortalShortcuts> shortcuts);

    quint16 hotKeyId(const QString& name) override;
    bool registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) override;
    QString wayInForce() override;
    void tellLaterRefusal(std::function<void(const QString&)> tell) override { tell_ = std::move(tell); }

    PortalShortcuts& shortcuts() { return *shortcuts_; }

private:
    void onActivated(const QString& shortcutId);
    // For the user, where the portal never took Quillon's app id.
    QString appIdMissingText() const;

    // How far the desktop has got with the shortcut, for the settings window's line.
    enum class Binding { Asked, Bound, Refused };

    std::unique_ptr<PortalShortcuts> shortcuts_;
    QString shortcutId_;
    QString trigger_;
    Binding binding_ = Binding::Asked;
    AtomTable atoms_;
    QMap<QString, QPair<QPointer<QWidget>, quint16>> receivers_;
    std::function<void(const QString&)> tell_;
};

}  // namespace quillon::wayland
