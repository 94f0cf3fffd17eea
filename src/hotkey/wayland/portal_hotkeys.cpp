#include "hotkey/wayland/portal_hotkeys.h"

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

PortalHotkeys::PortalHotkeys(std::unique_ptr<PortalShortcuts> shortcuts) : shortcuts_(std::move(shortcuts)) {
    QObject::connect(shortcuts_.get(), &PortalShortcuts::activated, shortcuts_.get(),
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
    trigger_ = preferredTrigger(modifiers, virtualKey);
    qCInfo(waylandLog) << "global shortcuts: binding" << shortcutId << "proposed as" << trigger_;
    shortcuts_->bind(shortcutId, QStringLiteral("Auswahl der Mustertexte öffnen"), trigger_);
    return true;
}

namespace {

// "CTRL+k" as the German keyboard names it: "Strg+K".
QString readable(QString trigger) {
    trigger.replace(QStringLiteral("CTRL+"), QStringLiteral("Strg+"))
        .replace(QStringLiteral("ALT+"), QStringLiteral("Alt+"))
        .replace(QStringLiteral("SHIFT+"), QStringLiteral("Umschalt+"));
    if (trigger.size() >= 2 && trigger.at(trigger.size() - 2) == QLatin1Char('+'))
        trigger.back() = trigger.back().toUpper();
    return trigger;
}

}  // namespace

QString PortalHotkeys::wayInForce() {
    QString way = QStringLiteral("Hotkey über das Desktop-Portal: die Tastenkombination, die der Desktop für "
                                 "Quillon eingerichtet hat (in seinen Einstellungen änderbar");
    if (!trigger_.isEmpty())
        way += QStringLiteral("; vorgeschlagen: %1").arg(readable(trigger_));
    return way + QStringLiteral(").");
}

void PortalHotkeys::onActivated(const QString& shortcutId) {
    const auto found = receivers_.constFind(shortcutId);
    if (found == receivers_.constEnd())
        return;
    if (auto* receiver = dynamic_cast<HotKeyReceiver*>(found->first.data()))
        receiver->WMHotKey(found->second);
}

}  // namespace quillon::wayland
