#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

namespace quillon {

class CodePage;

// Key code of the hotkey: Options.VKey at start, then the key of each "Hotkey registrieren".
extern quint16 CurrentVKey;
// Id of the settings window's registrations.
extern quint16 SettingsHotKeyAtom;

// The bits of a hotkey value as the hotkey control keeps it: bits 0-12 the key code, and the
// modifier keys.
struct HotKeyBit {
    static constexpr quint16 Key = 0x1FFF;
    static constexpr quint16 Shift = 0x2000;
    static constexpr quint16 Ctrl = 0x4000;
    static constexpr quint16 Alt = 0x8000;
};

// A hotkey value split into key code and the modifiers of a hotkey registration.
struct HotKey {
    quint16 key = 0;
    quint32 modifiers = 0;  // sum of Modifier values
    bool operator==(const HotKey&) const = default;
};
HotKey ShortCutToHotKey(quint16 value);

// The German names of the modifiers, in the order the program names them: "Strg", "Umschalt",
// "Alt".
QStringList modifierNames(quint32 modifiers);

// The German name of a key code, as German Windows texts name the keys: letters and digits as
// themselves, "F5", "Pos1", "Bild-auf", "Leertaste", "Num 7", a punctuation key as the character
// of its US position (";" for $BA); "Taste <code>" for a code that is no key.
QString keyName(quint16 key);

// The label that names a hotkey: "(Strg+T)", "(Alt+K)", "(Strg+F5)"; empty for key code 0.
QString hotKeyLabel(const HotKey& hotKey);

// The label in the code page, cut to the 50 bytes that the settings record keeps; a character
// that would not fit whole is left out rather than split.
QByteArray storedLabelBytes(const QString& label, const CodePage& codePage);

// "Hotkey registrieren" with the hotkey control's value: registers the combination on the
// settings window, sets CurrentVKey, the stored label and, in memory, Options. Returns the text
// for the settings window's Label1.
QString registerSettingsHotKey(QWidget* settingsWindow, quint16 value);

}  // namespace quillon
