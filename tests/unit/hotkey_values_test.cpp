/*
 * Checks the way of a hotkey from its stored number to its label: a 16-bit value is split into key
 * code and modifiers, these give the German text in brackets, and that text is cut to the bytes a
 * record can hold. Each step is tested on its own with fixed values rather than fed from the step
 * before. One test also runs through Qt's key codes and compares the labels with the text of the
 * hotkey control, so that both name a key alike.
 */
#include <gtest/gtest.h>

#include "desktop/desktop.h"
#include "data/code_page.h"
#include "hotkey/hotkey_values.h"
#include "windows/hot_key_edit.h"
#include "windows/qt_virtual_keys.h"

namespace quillon {
namespace {

TEST(ShortCutToHotKey, SplitsKeyCodeAndModifierFlags) {
    struct Case {
        quint16 value;
        HotKey expected;
    };
    // The top three bits are flags: 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; the 13 bits below are
    // the key code. 16468 is 0x4054, so Ctrl and 0x54. 0x1FFF has every bit below the flags set
    // and stays one key code, not cut to a byte.
    const Case cases[] = {
        {16468, {0x54, Modifier::Control}},
        {0x8000 + 0x4B, {0x4B, Modifier::Alt}},
        {0x2000 + 0x41, {0x41, Modifier::Shift}},
        {0xE000 + 0x70, {0x70, Modifier::Alt + Modifier::Control + Modifier::Shift}},
        {0x1FFF, {0x1FFF, 0}},
        {0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ShortCutToHotKey(c.value), c.expected);
    }
}

TEST(HotKeyLabel, NamesTheModifierAndTheKey) {
    struct Case {
        HotKey hotKey;
        QString label;
    };
    // The modifiers come in the order Strg, Umschalt, Alt, however the flags were added up.
    // Function keys count on from 0x70, so 0x87 is 23 further and gives F24. "Num" tells the comma
    // of the number pad (0x6E) from the one in the main block (0xBC). Key code 0 gives an empty
    // label even with a modifier.
    const Case cases[] = {
        {{0x54, Modifier::Control}, QStringLiteral("(Strg+T)")},
        {{0x4B, Modifier::Alt}, QStringLiteral("(Alt+K)")},
        {{0x31, Modifier::Control}, QStringLiteral("(Strg+1)")},
        {{0x70, Modifier::Control}, QStringLiteral("(Strg+F1)")},
        {{0x74, Modifier::Control}, QStringLiteral("(Strg+F5)")},
        {{0x7B, Modifier::Control}, QStringLiteral("(Strg+F12)")},
        {{0x87, Modifier::Alt}, QStringLiteral("(Alt+F24)")},
        {{0x08, Modifier::Control}, QStringLiteral("(Strg+Rücktaste)")},
        {{0x09, Modifier::Control}, QStringLiteral("(Strg+Tab)")},
        {{0x0D, Modifier::Control}, QStringLiteral("(Strg+Eingabe)")},
        {{0x13, Modifier::Control}, QStringLiteral("(Strg+Pause)")},
        {{0x1B, Modifier::Control}, QStringLiteral("(Strg+Esc)")},
        {{0x20, Modifier::Control}, QStringLiteral("(Strg+Leertaste)")},
        {{0x21, Modifier::Control}, QStringLiteral("(Strg+Bild-auf)")},
        {{0x22, Modifier::Control}, QStringLiteral("(Strg+Bild-ab)")},
        {{0x23, Modifier::Control}, QStringLiteral("(Strg+Ende)")},
        {{0x24, Modifier::Control}, QStringLiteral("(Strg+Pos1)")},
        {{0x25, Modifier::Control}, QStringLiteral("(Strg+Nach-links)")},
        {{0x26, Modifier::Control}, QStringLiteral("(Strg+Nach-oben)")},
        {{0x27, Modifier::Control}, QStringLiteral("(Strg+Nach-rechts)")},
        {{0x28, Modifier::Control}, QStringLiteral("(Strg+Nach-unten)")},
        {{0x2C, Modifier::Control}, QStringLiteral("(Strg+Druck)")},
        {{0x2D, Modifier::Control}, QStringLiteral("(Strg+Einfg)")},
        {{0x2E, Modifier::Control}, QStringLiteral("(Strg+Entf)")},
        {{0x5D, Modifier::Control}, QStringLiteral("(Strg+Anwendung)")},
        {{0x60, Modifier::Control}, QStringLiteral("(Strg+Num 0)")},
        {{0x69, Modifier::Control}, QStringLiteral("(Strg+Num 9)")},
        {{0x6A, Modifier::Control}, QStringLiteral("(Strg+Num *)")},
        {{0x6E, Modifier::Control}, QStringLiteral("(Strg+Num ,)")},
        {{0xBC, Modifier::Control}, QStringLiteral("(Strg+,)")},
        {{0xDC, Modifier::Control}, QStringLiteral("(Strg+\\)")},
        {{0x41, Modifier::Control + Modifier::Shift}, QStringLiteral("(Strg+Umschalt+A)")},
        {{0x41, Modifier::Control + Modifier::Alt + Modifier::Shift}, QStringLiteral("(Strg+Umschalt+Alt+A)")},
        {{0x41, 0}, QStringLiteral("(A)")},
        // Codes no key of the control gives still name a key, never a stray character.
        {{0xFF, Modifier::Control}, QStringLiteral("(Strg+Taste 255)")},
        {{0x1FFF, Modifier::Control}, QStringLiteral("(Strg+Taste 8191)")},
        {{0, Modifier::Control}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(hotKeyLabel(c.hotKey), c.label);
    }
}

TEST(HotKeyLabel, EveryKeyTheHotkeyControlGivesHasItsOwnNameThere) {
    // Every Qt key, from the main block and the number pad, that the control turns into a value.
    int yielded = 0;
    // Qt numbers character keys by their character from 0 and the special keys from Key_Escape on,
    // so two blocks of 256 codes are tried, each with and without the number pad.
    for (const bool keypad : {false, true}) {
        for (int base : {0, int(Qt::Key_Escape)}) {
            for (int offset = 0; offset < 0x100; ++offset) {
                const quint8 key = virtualKeyOf(base + offset, keypad);
                if (key == 0)
                    continue;
                // Counts hits, not different keys. Without the check at the end, the test would
                // pass if virtualKeyOf gave 0 for everything.
                ++yielded;
                const QString control = HotKeyEdit::textOf(quint16(HotKeyBit::Ctrl + key));
                SCOPED_TRACE(control.toStdString());
                // Control is the only modifier, so the label starts with the six characters
                // "(Strg+". Dropping these and the closing bracket leaves the key's name:
                // "(Strg+T)" gives "T", to be compared with "Strg + T". "Rücktaste" does not trip
                // the search for "Taste ", which minds case and the space.
                const QString label = hotKeyLabel({key, Modifier::Control});
                EXPECT_FALSE(label.contains(QStringLiteral("Taste "))) << label.toStdString();
                // The control's text and the label name the key alike.
                EXPECT_EQ(control, QStringLiteral("Strg + ") + label.mid(6).chopped(1));
            }
        }
    }
    EXPECT_GT(yielded, 100);
}

TEST(StoredHotKeyLabel, FitsFiftyBytesOfTheCodePageWithoutSplittingACharacter) {
    const CodePage utf8("UTF-8");
    const CodePage western("WINDOWS-1252");
    struct Case {
        // Only a reference: the code pages above must outlive the cases.
        const CodePage& codePage;
        QString label;
        QByteArray stored;
    };
    // 37 characters: 37 bytes in Windows-1252, which fit whole, but 67 in UTF-8. The "x" makes the
    // part before the umlauts seven bytes long, so that a two-byte "ü" lies across the limit.
    const QString umlauts = QStringLiteral("(Strg+x") + QString(30, QChar(u'ü'));
    // A "€" takes three bytes in UTF-8: 16 of them make 48, and a 17th would end at 51. Short
    // labels come back at their own length, without padding.
    const Case cases[] = {
        {western, QStringLiteral("(Strg+Rücktaste)"), QByteArray("(Strg+R\xFC" "cktaste)")},
        {utf8, QStringLiteral("(Strg+Rücktaste)"), QByteArray("(Strg+R\xC3\xBC" "cktaste)")},
        {western, umlauts, western.fromUnicode(umlauts.left(50))},
        // 7 + 21 * 2 = 49 bytes: the 22nd "ü" would end past byte 50.
        {utf8, umlauts, utf8.fromUnicode(umlauts.left(28))},
        {utf8, QString(60, QChar(u'€')), utf8.fromUnicode(QString(16, QChar(u'€')))},
        {utf8, QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(storedLabelBytes(c.label, c.codePage), c.stored);
    }
}

}  // namespace
}  // namespace quillon
