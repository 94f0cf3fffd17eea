#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace quillon {

// The modifier keys of a hotkey registration, added together.
struct Modifier {
    static constexpr quint32 Alt = 1;
    static constexpr quint32 Control = 2;
    static constexpr quint32 Shift = 4;
};

// A window that answers its hotkeys; windows without it only reserve their combinations.
class HotKeyReceiver {
public:
    virtual void WMHotKey(quint16 id) = 0;

protected:
    ~HotKeyReceiver() = default;
};

// Desktop-wide key combinations: a registered combination reaches no other program, and each
// press is delivered to the registering window's WMHotKey(id).
class Hotkeys {
public:
    virtual ~Hotkeys() = default;

    // An id for a registration by name: the same number for the same name, letter case ignored.
    virtual quint16 hotKeyId(const QString& name) = 0;
    // Reserves modifiers + virtual key (a Windows virtual-key code) for window. False when the
    // combination is held already (by us or another program), or the desktop lets no program
    // reserve keys.
    virtual bool registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) = 0;
    // Where presses reach the program another way than through a reserved combination, a short
    // German text for the user that says how; empty where registering is all it takes.
    virtual QString wayInForce() { return {}; }
    // Where the desktop answers a registration later and may still refuse it after registerHotKey
    // returned true, tell receives a German text for the user that says so and what helps; the
    // hotkey then does nothing. Desktops that answer at once never call it.
    virtual void tellLaterRefusal(std::function<void(const QString&)> tell) { Q_UNUSED(tell); }
};

}  // namespace quillon
