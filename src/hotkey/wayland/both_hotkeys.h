#pragma once

#include <memory>

#include "desktop/hotkeys.h"

namespace quillon::wayland {

// Two ways of pressing the hotkey at once (the portal's shortcut and "quillon --picker"): each
// registration goes to both, and a press by either reaches the window. The ids are the first
// way's; the second is handed the same ids.
class BothHotkeys : public Hotkeys {
public:
    BothHotkeys(std::unique_ptr<Hotkeys> first, std::unique_ptr<Hotkeys> second);

    quint16 hotKeyId(const QString& name) override;
    bool registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) override;
    QString wayInForce() override;
    void tellLaterRefusal(std::function<void(const QString&)> tell) override;

private:
    std::unique_ptr<Hotkeys> first_;
    std::unique_ptr<Hotkeys> second_;
};

}  // namespace quillon::wayland
