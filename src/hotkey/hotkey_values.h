#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace quillon {

// Key code of the hotkey: Options.VKey at start, then the key of each "Hotkey registrieren".
extern quint16 CurrentVKey;
// Id of the settings window's registrations.
extern quint16 SettingsHotKeyAtom;

// A hotkey value (bits 0-12 key code, $2000 Shift, $4000 Ctrl, $8000 Alt) split the way
// RegisterHotKey takes it.
struct HotKey {
    quint16 key = 0;
    quint32 modifiers = 0;  // sum of MOD_ALT, MOD_CONTROL, MOD_SHIFT
    bool operator==(const HotKey&) const = default;
};
HotKey ShortCutToHotKey(quint16 value);

// The label that names a hotkey: "(Strg+T)", "(Alt+K)"; the character is the one whose code is
// the key code (F1, $70, gives "p").
QString hotKeyLabel(const HotKey& hotKey);

// "Hotkey registrieren" with the hotkey control's value: registers the combination on the
// settings window, sets CurrentVKey, the stored label and, in memory, Options. Returns the text
// for the settings window's Label1.
QString registerSettingsHotKey(QWidget* settingsWindow, quint16 value);

}  // namespace quillon
