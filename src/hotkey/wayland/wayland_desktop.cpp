/*
 * Assembles the desktop roles of a Wayland session from what that session offers.
 * createWaylandDesktop introduces the program on the bus, picks a way of typing, then the hotkey
 * sources, and hands the parts to WaylandDesktop, which owns them. The reasons why typing attempts
 * failed travel along in KeyboardChoice and end up in the text of missingForTyping. Finding no
 * keyboard is thus no error here: the desktop is still built.
 */
#include "hotkey/wayland/wayland_desktop.h"

#include "hotkey/wayland/both_hotkeys.h"
#include "hotkey/wayland/host_registry.h"
#include "hotkey/wayland/picker_command_hotkeys.h"
#include "hotkey/wayland/portal_hotkeys.h"
#include "hotkey/wayland/portal_keyboard.h"
#include "hotkey/wayland/portal_shortcuts.h"
#include "hotkey/wayland/user_keymap.h"
#include "hotkey/wayland/wayland_keyboards.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

// canType_ must look at the member, as the parameter is already moved from; this relies on
// keyboard_ being declared before canType_ in the class.
WaylandDesktop::WaylandDesktop(std::unique_ptr<Hotkeys> hotkeys, std::unique_ptr<KeyboardOutput> keyboard,
                               QStringList missing)
    : hotkeys_(std::move(hotkeys)),
      keyboard_(std::move(keyboard)),
      missing_(std::move(missing)),
      canType_(keyboard_ != nullptr) {
    // keyboard() dereferences the pointer unchecked, so it may not stay null. canType_ was set
    // before this and stays false.
    if (!keyboard_)
        keyboard_ = std::make_unique<NoKeyboardOutput>();
}

QString WaylandDesktop::missingForTyping() {
    // An empty answer means typing works, even if missing_ holds the reason of an earlier attempt
    // that failed.
    if (canType_)
        return {};
    return QStringLiteral("Quillon kann in dieser Wayland-Sitzung keine Texte tippen:\n") +
           missing_.join(QLatin1Char('\n')) +
           QStringLiteral(
                   "\n\nAbhilfe: Auf sway, Hyprland, labwc, river und wayfire tippt Quillon über die "
                   "virtuelle Tastatur des Desktops. Auf GNOME und KDE Plasma braucht es das Desktop-Portal "
                   "(Pakete xdg-desktop-portal und xdg-desktop-portal-gnome bzw. xdg-desktop-portal-kde). "
                   "Sonst hilft eine X11-Sitzung (im Anmeldebildschirm wählbar, z. B. \"GNOME unter Xorg\").\n\n"
                   "Quillon läuft trotzdem: Texte bearbeiten und verwalten geht wie sonst.");
}

KeyboardChoice chooseKeyboard(const QDBusConnection& portalBus, const QString& tokenFile) {
    KeyboardChoice choice;
    try {
        // Constructing the VirtualKeyboard is itself the test, since it connects at once; only its
        // VirtualKeyboardError leads on to the portal, other exceptions leave the function.
        choice.output = std::make_unique<VirtualKeyboardOutput>(std::make_unique<VirtualKeyboard>());
        return choice;
    } catch (const VirtualKeyboardError& error) {
        qCWarning(waylandLog) << "no virtual keyboard:" << error.what();
        choice.missing << QString::fromUtf8(error.what());
    }
    if (PortalKeyboard::offered(portalBus)) {
        // No dead keys: Qt's text fields put a character composed from one ahead of keys they
        // have received but not yet handled, so it lands at an earlier place of the text
        // (GNOME 43 and Plasma 5.27 with Qt 6.4, even with 50 ms before each dead key). Such
        // characters are named in the box instead.
        choice.output = std::make_unique<PortalKeyboard>(portalBus, tokenFile, std::make_unique<UserKeymap>(),
                                                         /*deadKeys=*/false, eisConnectorOfBuild());
        return choice;
    }
    qCWarning(waylandLog) << "no portal keyboard: the portal offers no remote desktop keyboard";
    choice.missing << QStringLiteral("Das Desktop-Portal bietet keine Fernsteuerung der Tastatur an.");
    return choice;
}

std::unique_ptr<Hotkeys> chooseHotkeys(const QDBusConnection& portalBus, const QString& appId,
                                       StartRequests& laterStarts) {
    auto picker = std::make_unique<PickerCommandHotkeys>(laterStarts);
    if (!PortalShortcuts::offered(portalBus))
        return picker;
    AppIdRetry retry{appId, [] {
                         // connectToBus hands back the existing connection when a name is reused,
                         // so the counter gives each retry a fresh one: quillon-portal-1, then
                         // quillon-portal-2.
                         static int connections = 0;
                         return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                              QStringLiteral("quillon-portal-%1").arg(++connections));
                     }};
    return std::make_unique<BothHotkeys>(
            std::make_unique<PortalHotkeys>(std::make_unique<PortalShortcuts>(portalBus, std::move(retry))),
            std::move(picker));
}

std::unique_ptr<WaylandDesktop> createWaylandDesktop(const QDBusConnection& portalBus, const QString& appDir,
                                                     const QString& appId, StartRequests& laterStarts) {
    registerWithHostRegistry(portalBus, appId);
    // The two strings are joined without adding a separator, so one has to come from appDir or the
    // constant.
    KeyboardChoice keyboard = chooseKeyboard(portalBus, appDir + kRestoreTokenFileName);
    return std::make_unique<WaylandDesktop>(chooseHotkeys(portalBus, appId, laterStarts),
                                            std::move(keyboard.output), std::move(keyboard.missing));
}

}  // namespace quillon::wayland
