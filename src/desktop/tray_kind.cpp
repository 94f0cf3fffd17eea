/*
 * Turns a Trigger from a StatusNotifier host into DoubleClick and passes every other report on
 * unchanged.
 */
#include "desktop/tray_kind.h"

namespace quillon {

QSystemTrayIcon::ActivationReason meantTrayAction(QSystemTrayIcon::ActivationReason reported, TrayKind kind) {
    if (reported == QSystemTrayIcon::Trigger && kind == TrayKind::StatusNotifier)
        return QSystemTrayIcon::DoubleClick;
    return reported;
}

}  // namespace quillon
