#pragma once

#include <QSystemTrayIcon>

#include "hotkey/desktop_services.h"
#include "hotkey/tray_kind.h"

namespace quillon {

// Shell_NotifyIconW on Qt's own tray icon (XEmbed or StatusNotifierItem, whichever the desktop
// offers), for desktop layers without a native notification area. NIM_ADD creates the owner's
// icon with the given id, picture and tip, once: adding it again fails and leaves the one
// icon. NIM_DELETE removes it. Mouse actions reach the owner's WMTASKBAREVENT as
// trayMouseMessage gives them for the session's kind of tray. The icon belongs to its owner
// window and goes with it.
bool notifyQtTrayIcon(quint32 message, const NotifyIconData& data);

// The mouse message Windows would send for what the tray reports: a double click (on a
// StatusNotifier host, which has none, a click) as WM_LBUTTONDBLCLK, the right button (a
// host's "context menu" request) as WM_RBUTTONDOWN; 0 for the rest.
quint32 trayMouseMessage(QSystemTrayIcon::ActivationReason reason, TrayKind kind);

}  // namespace quillon
