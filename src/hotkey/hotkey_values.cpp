/*
 * Turns the packed value of a hotkey control into a registered hotkey and a German label for it.
 * registerSettingsHotKey drives the rest: it splits the value into key code and modifiers,
 * registers the combination, then builds the label, encodes it to fit the settings record and
 * stores it in Options. The id and key code also stay in two globals that other code can read.
 */
#include "hotkey/hotkey_values.h"

#include <array>

#include "data/code_page.h"
#include "data/options_record.h"
#include "desktop/desktop.h"

namespace quillon {

quint16 CurrentVKey = 0;
quint16 SettingsHotKeyAtom = 0;

namespace {

// The room for the label in the settings record.
constexpr qsizetype kStoredLabelBytes = 50;

// The names point at string literals, which live as long as the program, so nothing here owns or
// frees them.
struct KeyNameEntry {
    quint16 key;
    const char16_t* name;
};

// The keys that are neither letters, digits, number pad digits nor function keys.
constexpr std::array kKeyNames{
    KeyNameEntry{0x08, u"Rücktaste"}, KeyNameEntry{0x09, u"Tab"}, KeyNameEntry{0x0D, u"Eingabe"},
    KeyNameEntry{0x13, u"Pause"}, KeyNameEntry{0x1B, u"Esc"}, KeyNameEntry{0x20, u"Leertaste"},
    KeyNameEntry{0x21, u"Bild-auf"}, KeyNameEntry{0x22, u"Bild-ab"}, KeyNameEntry{0x23, u"Ende"},
    KeyNameEntry{0x24, u"Pos1"}, KeyNameEntry{0x25, u"Nach-links"}, KeyNameEntry{0x26, u"Nach-oben"},
    KeyNameEntry{0x27, u"Nach-rechts"}, KeyNameEntry{0x28, u"Nach-unten"}, KeyNameEntry{0x2C, u"Druck"},
    KeyNameEntry{0x2D, u"Einfg"}, KeyNameEntry{0x2E, u"Entf"}, KeyNameEntry{0x5D, u"Anwendung"},
    KeyNameEntry{0x6A, u"Num *"}, KeyNameEntry{0x6B, u"Num +"}, KeyNameEntry{0x6D, u"Num -"},
    KeyNameEntry{0x6E, u"Num ,"}, KeyNameEntry{0x6F, u"Num /"},
    // Punctuation keys, as the character of their US position.
    KeyNameEntry{0xBA, u";"}, KeyNameEntry{0xBB, u"="}, KeyNameEntry{0xBC, u","}, KeyNameEntry{0xBD, u"-"},
    KeyNameEntry{0xBE, u"."}, KeyNameEntry{0xBF, u"/"}, KeyNameEntry{0xC0, u"`"}, KeyNameEntry{0xDB, u"["},
    KeyNameEntry{0xDC, u"\\"}, KeyNameEntry{0xDD, u"]"}, KeyNameEntry{0xDE, u"'"},
};

}  // namespace

HotKey ShortCutToHotKey(quint16 value) {
    HotKey hotKey;
    // The mask strips the three modifier bits: 0x4054 leaves key 0x54 (T), and its 0x4000 bit
    // becomes Control below, which hotKeyLabel shows as "(Strg+T)".
    hotKey.key = value & HotKeyBit::Key;
    // Adding works like OR here, since modifiers starts at 0 and each flag is added at most once.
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
    // The order of these tests is the order in the label, whatever the values of the flags.
    if (modifiers & Modifier::Control)
        names << QStringLiteral("Strg");
    if (modifiers & Modifier::Shift)
        names << QStringLiteral("Umschalt");
    if (modifiers & Modifier::Alt)
        names << QStringLiteral("Alt");
    return names;
}

QString keyName(quint16 key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return QString(QChar(key));
    // Number pad digits are computed from their offset: 0x67 is 7 past 0x60 and gives "Num 7".
    if (key >= 0x60 && key <= 0x69)
        return QStringLiteral("Num ") + QChar(u'0' + (key - 0x60));
    // F1 sits at 0x70, hence the + 1: 0x74 gives "F5", and the last code, 0x87, gives "F24".
    if (key >= 0x70 && key <= 0x87)
        return QStringLiteral("F") + QString::number(key - 0x70 + 1);
    for (const KeyNameEntry& entry : kKeyNames)
        if (entry.key == key)
            return QString::fromUtf16(entry.name);
    // The code appears in decimal, so 0xFF reads "Taste 255".
    return QStringLiteral("Taste %1").arg(key);
}

QString hotKeyLabel(const HotKey& hotKey) {
    // Key code 0 is no key at all (an empty hotkey control): there is nothing to name.
    if (hotKey.key == 0)
        return {};
    // Ctrl or Alt alone, as the hotkey control gives them, and the combinations it never gives,
    // are all named modifier by modifier.
    QStringList parts = modifierNames(hotKey.modifiers);
    parts << keyName(hotKey.key);
    return QLatin1Char('(') + parts.join(QLatin1Char('+')) + QLatin1Char(')');
}

QByteArray storedLabelBytes(const QString& label, const CodePage& codePage) {
    // The limit counts encoded bytes while length counts UTF-16 units, so each pass encodes a
    // shorter prefix afresh instead of cutting the bytes, which could split a character.
    QByteArray bytes = codePage.fromUnicode(label);
    // Labels are short: shortening character by character costs nothing.
    for (qsizetype length = label.size(); bytes.size() > kStoredLabelBytes;) {
        --length;
        // When the unit just dropped is the second half of a surrogate pair, its first half must
        // go too, or it would be left alone at the end.
        if (length > 0 && label.at(length).isLowSurrogate())
            --length;
        bytes = codePage.fromUnicode(label.left(length));
    }
    return bytes;
}

QString registerSettingsHotKey(QWidget* settingsWindow, quint16 value) {
    const HotKey hotKey = ShortCutToHotKey(value);
    SettingsHotKeyAtom = desktop().hotkeys().hotKeyId(QStringLiteral("HotKey1"));
    desktop().hotkeys().registerHotKey(settingsWindow, SettingsHotKeyAtom, hotKey.modifiers, hotKey.key);
    CurrentVKey = hotKey.key;
    Options.setHotKeyTextBytes(storedLabelBytes(hotKeyLabel(hotKey), CodePage::ansi()).toStdString());
    // The record gets the registration id here, not the packed value; of the modifiers, only the
    // label text keeps a trace.
    Options.setHotKeyValue(SettingsHotKeyAtom);
    Options.setVKey(CurrentVKey);
    desktop().hotkeys().registerHotKey(settingsWindow, SettingsHotKeyAtom, Modifier::Control, Options.vKey());
    // Read back from the record, so the message shows the label as it was stored, after any
    // shortening and the code page conversion.
    const QString storedLabel = CodePage::ansi().toUnicode(QByteArray::fromStdString(Options.hotKeyTextBytes()));
    return storedLabel + QStringLiteral(" wurde registriert.");
}

}  // namespace quillon
