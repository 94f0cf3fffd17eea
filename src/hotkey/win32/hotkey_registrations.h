#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace quillon::win32 {

// The registered hotkeys, all held by one hidden message window of the layer: Qt may give a
// widget a new window handle when it changes its window flags, and a registration on the old
// handle would be lost with it. Each press comes as one WM_HOTKEY, which goes to the registering
// widget's WMHotKey(id) once.
class HotKeyRegistrations : public QAbstractNativeEventFilter {
public:
    HotKeyRegistrations();
    ~HotKeyRegistrations() override;
    HotKeyRegistrations(const HotKeyRegistrations&) = delete;
    HotKeyRegistrations& operator=(const HotKeyRegistrations&) = delete;

    // False when the combination is held already (by us or another program).
    bool add(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // A WM_HOTKEY that reached the message window: delivered to its registration's window.
    void pressed(quintptr registration);

private:
    struct Registration {
        QPointer<QWidget> window;
        quint16 id;
    };

    void* messageWindow_ = nullptr;
    // Windows' id of a registration is its place here plus one: the program's own ids may repeat
    // across windows.
    std::vector<Registration> registrations_;
};

}  // namespace quillon::win32
