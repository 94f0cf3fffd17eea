#include "hotkey/wayland/portal_hotkeys.h"

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

PortalHotkeys::PortalHotkeys(PortalShortcuts& shortcuts) : shortcuts_(shortcuts) {
    QObject::connect(&shortcuts_, &PortalShortcuts::activated, &shortcuts_,
                     [this](const QString& shortcutId) { onActivated(shortcutId); });
}

quint16 PortalHotkeys::hotKeyId(const QString& name) {
    return atoms_.add(name);
}

bool PortalHotkeys::registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) {
    if (dynamic_cast<HotKeyReceiver*>(window) == nullptr)
        return false;
    const QString shortcutId = QStringLiteral("quillon-hotkey-%1").arg(id);
    receivers_.insert(shortcutId, {window, id});
    const QString trigger = preferredTrigger(modifiers, virtualKey);
    qCInfo(waylandLog) << "global shortcuts: binding" << shortcutId << "proposed as" << trigger;
    shortcuts_.bind(shortcutId, QStringLiteral("Auswahl der Mustertexte öffnen"), trigger);
    return true;
}

void PortalHotkeys::onActivated(const QString& shortcutId) {
    const auto found = receivers_.constFind(shortcutId);
    if (found == receivers_.constEnd())
        return;
    if (auto* receiver = dynamic_cast<HotKeyReceiver*>(found->first.data()))
        receiver->WMHotKey(found->second);
}

}  // namespace quillon::wayland
