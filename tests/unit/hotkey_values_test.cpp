#include <gtest/gtest.h>

#include "desktop/desktop_services.h"
#include "hotkey/hotkey_values.h"

namespace quillon {
namespace {

TEST(ShortCutToHotKey, SplitsKeyCodeAndModifierFlags) {
    struct Case {
        quint16 value;
        HotKey expected;
    };
    const Case cases[] = {
        {16468, {0x54, MOD_CONTROL}},
        {0x8000 + 0x4B, {0x4B, MOD_ALT}},
        {0x2000 + 0x41, {0x41, MOD_SHIFT}},
        {0xE000 + 0x70, {0x70, MOD_ALT + MOD_CONTROL + MOD_SHIFT}},
        {0x1FFF, {0x1FFF, 0}},
        {0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ShortCutToHotKey(c.value), c.expected);
    }
}

TEST(HotKeyLabel, NamesModifierAndTheCharacterOfTheKeyCode) {
    struct Case {
        HotKey hotKey;
        QString label;
    };
    const Case cases[] = {
        {{0x54, MOD_CONTROL}, QStringLiteral("(Strg+T)")},
        {{0x4B, MOD_ALT}, QStringLiteral("(Alt+K)")},
        {{0x70, MOD_CONTROL}, QStringLiteral("(Strg+p)")},  // F1
        {{0x31, MOD_CONTROL}, QStringLiteral("(Strg+1)")},
        {{0xDC, MOD_CONTROL}, QStringLiteral("(Strg+Ü)")},
        {{0x41, MOD_CONTROL + MOD_SHIFT}, QStringLiteral("(Strg+Umschalt+A)")},
        {{0x41, MOD_CONTROL + MOD_ALT}, QStringLiteral("(Strg+Alt+A)")},
        {{0x41, MOD_CONTROL + MOD_ALT + MOD_SHIFT}, QStringLiteral("(Strg+Umschalt+Alt+A)")},
        {{0x41, 0}, QStringLiteral("(A)")},
        {{0, MOD_CONTROL}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(hotKeyLabel(c.hotKey), c.label);
    }
}

}  // namespace
}  // namespace quillon
