/*
 * Carries out tray icon requests with QSystemTrayIcon and translates its activations into Windows
 * mouse messages. No table of icons is kept: each icon is a child of its owner window, found again
 * by an object name made from its id. The handler connected on adding passes activations through
 * trayMouseMessage to the owner.
 */
#include "hotkey/qt_tray_icon.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include "hotkey/tray_kind.h"

namespace quillon {

namespace {

QString iconObjectName(quint32 id) {
    return QStringLiteral("TrayIcon%1").arg(id);
}

}  // namespace

quint32 trayMouseMessage(QSystemTrayIcon::ActivationReason reason, TrayKind kind) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Trigger:
        // A StatusNotifier host never reports a double click: its click opens what the double
        // click opens elsewhere. A classic tray reports this click before every double click.
        return kind == TrayKind::StatusNotifier ? WM_LBUTTONDBLCLK : 0;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    default:
        return 0;
    }
}

bool notifyQtTrayIcon(quint32 message, const NotifyIconData& data) {
    QWidget* owner = data.hWnd;
    if (!owner)
        return false;
    // Direct children only, so an icon of a nested widget with the same id is not taken for this
    // one.
    auto* existing = owner->findChild<QSystemTrayIcon*>(iconObjectName(data.uID), Qt::FindDirectChildrenOnly);

    if (message == NIM_DELETE) {
        const bool removed = existing != nullptr;
        delete existing;
        return removed;
    }
    // Messages other than NIM_ADD and NIM_DELETE end here too and report failure.
    if (message != NIM_ADD || existing)
        return false;

    auto* icon = new QSystemTrayIcon(owner);
    icon->setObjectName(iconObjectName(data.uID));
    if (data.uFlags & NIF_ICON)
        icon->setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP)
        icon->setToolTip(data.szTip);
    if (data.uFlags & NIF_MESSAGE) {
        // Null when the owner takes no callbacks; the handler checks it before each call.
        auto* receiver = dynamic_cast<TrayCallbackReceiver*>(owner);
        const quintptr id = data.uID;
        // Read once here: the icon keeps this tray kind for its lifetime.
        const TrayKind kind = sessionTrayKind();
        QObject::connect(icon, &QSystemTrayIcon::activated, owner, [receiver, id, kind](QSystemTrayIcon::ActivationReason reason) {
            if (const quint32 mouse = trayMouseMessage(reason, kind); receiver && mouse)
                receiver->WMTASKBAREVENT(id, mouse);
        });
    }
    icon->show();
    return true;
}

}  // namespace quillon
