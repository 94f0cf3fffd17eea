/*
 * Checks both directions of hotkey handling with tables of cases: a stored 16-bit value is split
 * into key code and modifiers, and such a pair is turned into the German label.
 */
#include <gtest/gtest.h>

#include "desktop/desktop.h"
#include "hotkey/hotkey_values.h"

namespace quillon {
namespace {

// The top three bits are the modifiers: 0x8000 Alt, 0x4000 Control, 0x2000 Shift. 16468 is 0x4054,
// so Control with key 0x54. The lower 13 bits stay the key code uncut, as 0x1FFF shows.
TEST(ShortCutToHotKey, SplitsKeyCodeAndModifierFlags) {
    struct Case {
        quint16 value;
        HotKey expected;
    };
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

// The key code is taken as a character code, so 0x70 gives "p" and 0xDC gives "Ü". Modifiers stand
// in the order Strg, Umschalt, Alt, whichever are set. Key code 0 gives an empty label even with a
// modifier.
TEST(HotKeyLabel, NamesModifierAndTheCharacterOfTheKeyCode) {
    struct Case {
        HotKey hotKey;
        QString label;
    };
    const Case cases[] = {
        {{0x54, Modifier::Control}, QStringLiteral("(Strg+T)")},
        {{0x4B, Modifier::Alt}, QStringLiteral("(Alt+K)")},
        {{0x70, Modifier::Control}, QStringLiteral("(Strg+p)")},  // F1
        {{0x31, Modifier::Control}, QStringLiteral("(Strg+1)")},
        {{0xDC, Modifier::Control}, QStringLiteral("(Strg+Ü)")},
        {{0x41, Modifier::Control + Modifier::Shift}, QStringLiteral("(Strg+Umschalt+A)")},
        {{0x41, Modifier::Control + Modifier::Alt}, QStringLiteral("(Strg+Alt+A)")},
        {{0x41, Modifier::Control + Modifier::Alt + Modifier::Shift}, QStringLiteral("(Strg+Umschalt+Alt+A)")},
        {{0x41, 0}, QStringLiteral("(A)")},
        {{0, Modifier::Control}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(hotKeyLabel(c.hotKey), c.label);
    }
}

}  // namespace
}  // namespace quillon
