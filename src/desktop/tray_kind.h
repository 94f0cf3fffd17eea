#pragma once

#include <QSystemTrayIcon>

class QDBusConnection;

namespace quillon {

// The two kinds of tray Qt puts an icon in, which report the mouse differently.
enum class TrayKind {
    // The notification area of X11 (XEmbed) or Windows: a left click, then a double click.
    Classic,
    // A StatusNotifierItem host (KDE; GNOME with an AppIndicator extension): a left click only,
    // never a double click.
    StatusNotifier,
};

// (Linux) The kind of tray Qt (6.4, on a Unix desktop) chooses on this bus: a StatusNotifierItem when
// the bus has a StatusNotifierWatcher that reports a registered host, the classic tray otherwise.
TrayKind trayKindOn(const QDBusConnection& bus);

// Linux: the kind on the session bus, asked once, when the program's first tray icon is made: Qt too
// keeps the answer it got then for the rest of the program's life. Windows: always Classic.
TrayKind sessionTrayKind();

// What the user meant by what the tray reports: on a StatusNotifier host, which has no double
// click, a click counts as the double click; a classic tray reports a click before every double
// click, so there the click alone means nothing.
QSystemTrayIcon::ActivationReason meantTrayAction(QSystemTrayIcon::ActivationReason reported, TrayKind kind);

}  // namespace quillon
