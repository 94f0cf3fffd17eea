/*
 * Maps the Windows-style add and delete messages onto QSystemTrayIcon children of the owner
 * window. No table of icons is kept: the object name made from the id finds an icon again.
 */
#include "desktop/qt_tray_icon.h"

#include <QSystemTrayIcon>
#include <QWidget>

namespace quillon {

namespace {

QString iconObjectName(quint32 id) {
    return QStringLiteral("TrayIcon%1").arg(id);
}

// The mouse message that Windows would send for what the tray host reports.
quint32 mouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    // A plain or middle click gives 0, which the handler below drops.
    default:
        return 0;
    }
}

}  // namespace

bool notifyQtTrayIcon(quint32 message, const NotifyIconData& data) {
    QWidget* owner = data.hWnd;
    if (!owner)
        return false;
    auto* existing = owner->findChild<QSystemTrayIcon*>(iconObjectName(data.uID), Qt::FindDirectChildrenOnly);

    if (message == NIM_DELETE) {
        const bool removed = existing != nullptr;
        // Deleting null does nothing, and a deleted icon takes itself off the owner's child list,
        // so the owner will not delete it again.
        delete existing;
        return removed;
    }
    if (message != NIM_ADD || existing)
        return false;

    auto* icon = new QSystemTrayIcon(owner);
    icon->setObjectName(iconObjectName(data.uID));
    if (data.uFlags & NIF_ICON)
        icon->setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP)
        icon->setToolTip(data.szTip);
    if (data.uFlags & NIF_MESSAGE) {
        // Null when the owner does not take tray messages: the icon still appears, but its clicks
        // go nowhere.
        auto* receiver = dynamic_cast<TrayCallbackReceiver*>(owner);
        const quintptr id = data.uID;
        // With owner as context, Qt drops the connection when the owner is destroyed, so receiver
        // is not called after that.
        QObject::connect(icon, &QSystemTrayIcon::activated, owner, [receiver, id](QSystemTrayIcon::ActivationReason reason) {
            if (const quint32 mouse = mouseMessage(reason); receiver && mouse)
                receiver->WMTASKBAREVENT(id, mouse);
        });
    }
    icon->show();
    return true;
}

}  // namespace quillon
