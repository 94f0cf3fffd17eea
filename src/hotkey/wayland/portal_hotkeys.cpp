#include "hotkey/wayland/portal_hotkeys.h"

#include <utility>

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

PortalHotkeys::PortalHotkeys(std::unique_ptr<PortalShortcuts> shortcuts) : shortcuts_(std::move(shortcuts)) {
    QObject::connect(shortcuts_.get(), &PortalShortcuts::activated, shortcuts_.get(),
                     [this](const QString& shortcutId) { onActivated(shortcutId); });
    QObject::connect(shortcuts_.get(), &PortalShortcuts::bindAnswered, shortcuts_.get(),
                     [this](bool bound) { binding_ = bound ? Binding::Bound : Binding::Refused; });
    QObject::connect(shortcuts_.get(), &PortalShortcuts::appIdMissing, shortcuts_.get(), [this] {
        if (tell_)
            tell_(appIdMissingText());
    });
}

quint16 PortalHotkeys::hotKeyId(const QString& name) {
    return atoms_.add(name);
}

bool PortalHotkeys::registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) {
    // A null window fails the cast as well and is turned down.
    if (dynamic_cast<HotKeyReceiver*>(window) == nullptr)
        return false;
    const QString shortcutId = QStringLiteral("quillon-hotkey-%1").arg(id);
    // Filed before bind(), so that an activation finds its receiver. Registering the same id again
    // replaces the window: id 5 is always "quillon-hotkey-5".
    receivers_.insert(shortcutId, {window, id});
    shortcutId_ = shortcutId;
    trigger_ = preferredTrigger(modifiers, virtualKey);
    // Set before bind(), so that an answer arriving during the call is not overwritten. The true
    // returned below says only that the desktop was asked; a refusal shows up in wayInForce.
    binding_ = Binding::Asked;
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
    // Only a single character after the last plus is raised: "CTRL+SHIFT+k" gives
    // "Strg+Umschalt+K", while "CTRL+space" keeps its lower-case key name.
    if (trigger.size() >= 2 && trigger.at(trigger.size() - 2) == QLatin1Char('+'))
        trigger.back() = trigger.back().toUpper();
    return trigger;
}

}  // namespace

QString PortalHotkeys::appIdMissingText() const {
    const QString hotkey = trigger_.isEmpty() ? QStringLiteral("Der Hotkey von Quillon")
                                              : QStringLiteral("Der Hotkey %1").arg(readable(trigger_));
    return hotkey + QStringLiteral(
                            " ließ sich beim Desktop nicht einrichten: Das Desktop-Portal hat den Menüeintrag von "
                            "Quillon nicht rechtzeitig gefunden. Bis zum nächsten Start von Quillon bewirkt der "
                            "Hotkey nichts.\n\nAbhilfe: Quillon beenden und neu starten.");
}

QString readableDesktopKeys(QString keys) {
    if (!keys.startsWith(QStringLiteral("Press <")))
        return keys;
    // Drops "Press " but keeps the "<", which the replacements below need to match.
    keys.remove(0, 6);
    static const std::pair<const char*, const char*> kModifiers[] = {
        {"<Control>", "Ctrl+"}, {"<Primary>", "Ctrl+"}, {"<Shift>", "Shift+"},
        {"<Alt>", "Alt+"},      {"<Super>", "Super+"},
    };
    for (const auto& [accelerator, name] : kModifiers)
        keys.replace(QLatin1String(accelerator), QLatin1String(name));
    const qsizetype plus = keys.lastIndexOf(QLatin1Char('+'));
    // In "Ctrl+k" the plus is at 4 and the size is 6, so the k is raised; "Ctrl+F5" has size 7 and
    // stays. Without the first test, a one-character text with no plus would match too, as -1
    // equals 1 - 2.
    if (plus >= 0 && plus == keys.size() - 2)
        keys.back() = keys.back().toUpper();
    return keys;
}

// The line tells apart what the desktop has done: bound keys it names, a shortcut without keys
// yet (the user picks them in its settings), a refusal, or no answer so far.
QString PortalHotkeys::wayInForce() {
    const QString proposed =
            trigger_.isEmpty() ? QString() : QStringLiteral("; vorgeschlagen: %1").arg(readable(trigger_));
    switch (binding_) {
    case Binding::Refused:
        return QStringLiteral("Hotkey über das Desktop-Portal: vom Desktop nicht eingerichtet.");
    case Binding::Bound:
        // Bound, but the portal does not list the shortcut: its keys are unknown here, so the line
        // must not claim that none are set.
        if (!shortcuts_->listsShortcut(shortcutId_))
            return QStringLiteral("Hotkey über das Desktop-Portal: die Tastenkombination, die der Desktop für "
                                  "Quillon eingerichtet hat (in seinen Einstellungen änderbar%1).")
                    .arg(proposed);
        if (const QString keys = readableDesktopKeys(shortcuts_->boundTrigger(shortcutId_)); !keys.isEmpty())
            return QStringLiteral("Hotkey über das Desktop-Portal: %1 (vom Desktop eingerichtet, in seinen "
                                  "Einstellungen änderbar).")
                    .arg(keys);
        return QStringLiteral("Hotkey über das Desktop-Portal: vom Desktop eingerichtet, noch ohne Tasten (in seinen "
                              "Einstellungen wählbar%1).")
                .arg(proposed);
    // Also the state before any registration; the proposal is then empty and drops out of the
    // sentence.
    case Binding::Asked:
        break;
    }
    return QStringLiteral("Hotkey über das Desktop-Portal: die Tastenkombination, die der Desktop für "
                          "Quillon einrichtet (in seinen Einstellungen änderbar%1).")
            .arg(proposed);
}

void PortalHotkeys::onActivated(const QString& shortcutId) {
    const auto found = receivers_.constFind(shortcutId);
    if (found == receivers_.constEnd())
        return;
    // The QPointer is null once the window has been destroyed, so the cast fails and the press is
    // dropped.
    if (auto* receiver = dynamic_cast<HotKeyReceiver*>(found->first.data()))
        receiver->WMHotKey(found->second);
}

}  // namespace quillon::wayland
