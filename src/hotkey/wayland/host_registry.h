#pragma once

#include <QDBusConnection>
#include <QString>

namespace quillon::wayland {

// Tells the desktop portal which program this connection belongs to, by the reverse-DNS app id
// that names the program's menu entry (its desktop file). A program outside a sandbox is otherwise
// known to the portal by no id at all, and GNOME 48+ binds global shortcuts only for a known one.
//
// The portal takes the id only as the connection's first call to it: every later call, a
// property read included, ties the connection to the empty id for good. So this runs before any
// other portal call. A portal without the registry (before 1.19, Debian 12) or a desktop without
// the app's desktop file refuses; that is logged and the program goes on as before. True when the
// portal took the id. Qt 6.10 and later register the application's desktop file name themselves
// as it starts (and log their own failure, qt.qpa.services): then nothing is sent, and true.
bool registerWithHostRegistry(const QDBusConnection& bus, const QString& appId);

// Sends Register for appId on bus, whatever Qt's version: for a connection of its own that has
// made no portal call yet. A refusal is logged. True when the portal took the id.
bool registerConnection(const QDBusConnection& bus, const QString& appId);

}  // namespace quillon::wayland
