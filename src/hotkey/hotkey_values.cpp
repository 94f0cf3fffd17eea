#include "hotkey/hotkey_values.h"

#include <QStringList>

#include "data/code_page.h"
#include "data/options_record.h"
#include "desktop/desktop_services.h"

namespace quillon {

quint16 CurrentVKey = 0;
quint16 SettingsHotKeyAtom = 0;

HotKey ShortCutToHotKey(quint16 value) {
    HotKey hotKey;
    hotKey.key = value & 0x1FFF;
    if (value & 0x2000)
        hotKey.modifiers += MOD_SHIFT;
    if (value & 0x8000)
        hotKey.modifiers += MOD_ALT;
    if (value & 0x4000)
        hotKey.modifiers += MOD_CONTROL;
    return hotKey;
}

QString hotKeyLabel(const HotKey& hotKey) {
    // Key code 0 is no key at all (an empty hotkey control): there is nothing to name.
    if (hotKey.key == 0)
        return {};
    const QChar character(hotKey.key);
    if (hotKey.modifiers == MOD_ALT)
        return QStringLiteral("(Alt+") + character + QLatin1Char(')');
    if (hotKey.modifiers == MOD_CONTROL)
        return QStringLiteral("(Strg+") + character + QLatin1Char(')');
    // Combinations the hotkey control never gives are named the same way, modifier by modifier.
    QStringList parts;
    if (hotKey.modifiers & MOD_CONTROL)
        parts << QStringLiteral("Strg");
    if (hotKey.modifiers & MOD_SHIFT)
        parts << QStringLiteral("Umschalt");
    if (hotKey.modifiers & MOD_ALT)
        parts << QStringLiteral("Alt");
    parts << QString(character);
    return QLatin1Char('(') + parts.join(QLatin1Char('+')) + QLatin1Char(')');
}

QString registerSettingsHotKey(QWidget* settingsWindow, quint16 value) {
    const HotKey hotKey = ShortCutToHotKey(value);
    SettingsHotKeyAtom = desktop().GlobalAddAtomW(QStringLiteral("HotKey1"));
    desktop().RegisterHotKey(settingsWindow, SettingsHotKeyAtom, hotKey.modifiers, hotKey.key);
    CurrentVKey = hotKey.key;
    Options.setHotKeyTextBytes(CodePage::ansi().fromUnicode(hotKeyLabel(hotKey)).left(50).toStdString());
    Options.setHotKeyValue(SettingsHotKeyAtom);
    Options.setVKey(CurrentVKey);
    desktop().RegisterHotKey(settingsWindow, SettingsHotKeyAtom, MOD_CONTROL, Options.vKey());
    const QString storedLabel = CodePage::ansi().toUnicode(QByteArray::fromStdString(Options.hotKeyTextBytes()));
    return storedLabel + QStringLiteral(" wurde registriert.");
}

}  // namespace quillon
