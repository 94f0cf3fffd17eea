#pragma once

#include <QPointer>
#include <QWidget>

#include "desktop/atom_table.h"
#include "desktop/hotkeys.h"
#include "desktop/start_requests.h"

namespace quillon::wayland {

// Hotkeys on a Wayland desktop that lets no program reserve keys: the user binds
// "quillon --picker" to the combination in the desktop's own settings, and each request that
// start hands over is a press of the hotkey for the window that registered to answer hotkeys.
// A registration holds nothing on the desktop, so it always succeeds.
class PickerCommandHotkeys : public Hotkeys {
public:
    // Takes the picker requests that later starts hand to this Quillon.
    explicit PickerCommandHotkeys(StartRequests& requests);

    quint16 hotKeyId(const QString& name) override { return atoms_.add(name); }
    bool registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) override;
    QString wayInForce() override;

private:
    void deliver();

    AtomTable atoms_;
    StartRequests& requests_;
    QPointer<QWidget> receiverWindow_;
    HotKeyReceiver* receiver_ = nullptr;
    quint16 receiverId_ = 0;
};

}  // namespace quillon::wayland
