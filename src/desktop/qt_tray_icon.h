#pragma once

#include "desktop/desktop_services.h"

namespace quillon {

// Shell_NotifyIconW on Qt's own tray icon (XEmbed or StatusNotifierItem, whichever the desktop
// offers), for desktop layers without a native notification area. NIM_ADD creates the owner's
// icon with the given id, picture and tip, once: adding it again fails and leaves the one
// icon. NIM_DELETE removes it. A double click reaches the owner's WMTASKBAREVENT as
// WM_LBUTTONDBLCLK; the right button (a host's "context menu" request) as WM_RBUTTONDOWN.
// The icon belongs to its owner window and goes with it.
bool notifyQtTrayIcon(quint32 message, const NotifyIconData& data);

}  // namespace quillon
