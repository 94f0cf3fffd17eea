/*
 * Turns the hotkey control's 16-bit value into a key with modifiers, names it in German and
 * registers it. registerSettingsHotKey runs the whole path: it splits the value, fetches the id,
 * registers, then updates the two globals and Options. Its answer is built from the label as
 * Options holds it.
 */
#include "hotkey/hotkey_values.h"

#include "data/code_page.h"
#include "data/options_record.h"
#include "desktop/desktop.h"

namespace quillon {

quint16 CurrentVKey = 0;
quint16 SettingsHotKeyAtom = 0;

// Each modifier bit is tested on its own, so they combine freely: 0x4054 gives key 0x54 with
// Control, 0x6054 adds Shift.
HotKey ShortCutToHotKey(quint16 value) {
    HotKey hotKey;
    hotKey.key = value & HotKeyBit::Key;
    if (value & HotKeyBit::Shift)
        hotKey.modifiers += Modifier::Shift;
    if (value & HotKeyBit::Alt)
        hotKey.modifiers += Modifier::Alt;
    if (value & HotKeyBit::Ctrl)
        hotKey.modifiers += Modifier::Control;
    return hotKey;
}

QStringList modifierNames(quint32 modifiers) {
    QStringList names;
    if (modifiers & Modifier::Control)
        names << QStringLiteral("Strg");
    if (modifiers & Modifier::Shift)
        names << QStringLiteral("Umschalt");
    if (modifiers & Modifier::Alt)
        names << QStringLiteral("Alt");
    return names;
}

QString hotKeyLabel(const HotKey& hotKey) {
    // Key code 0 is no key at all (an empty hotkey control): there is nothing to name.
    if (hotKey.key == 0)
        return {};
    const QChar character(hotKey.key);
    if (hotKey.modifiers == Modifier::Alt)
        return QStringLiteral("(Alt+") + character + QLatin1Char(')');
    if (hotKey.modifiers == Modifier::Control)
        return QStringLiteral("(Strg+") + character + QLatin1Char(')');
    // Combinations the hotkey control never gives are named the same way, modifier by modifier.
    QStringList parts = modifierNames(hotKey.modifiers);
    parts << QString(character);
    // The order is that of modifierNames: key 0x54 with Control and Shift gives
    // "(Strg+Umschalt+T)", without modifiers "(T)".
    return QLatin1Char('(') + parts.join(QLatin1Char('+')) + QLatin1Char(')');
}

QString registerSettingsHotKey(QWidget* settingsWindow, quint16 value) {
    const HotKey hotKey = ShortCutToHotKey(value);
    SettingsHotKeyAtom = desktop().hotkeys().hotKeyId(QStringLiteral("HotKey1"));
    desktop().hotkeys().registerHotKey(settingsWindow, SettingsHotKeyAtom, hotKey.modifiers, hotKey.key);
    CurrentVKey = hotKey.key;
    // The limit of 50 counts bytes of the ANSI text, so it is applied after the encoding.
    Options.setHotKeyTextBytes(CodePage::ansi().fromUnicode(hotKeyLabel(hotKey)).left(50).toStdString());
    Options.setHotKeyValue(SettingsHotKeyAtom);
    Options.setVKey(CurrentVKey);
    desktop().hotkeys().registerHotKey(settingsWindow, SettingsHotKeyAtom, Modifier::Control, Options.vKey());
    // Read back from Options, so the message shows what the code page and the cut left of the
    // label.
    const QString storedLabel = CodePage::ansi().toUnicode(QByteArray::fromStdString(Options.hotKeyTextBytes()));
    return storedLabel + QStringLiteral(" wurde registriert.");
}

}  // namespace quillon
