/*
 * Builds, on first use, a constant table that ties Windows virtual-key codes to a keysym, an XKB
 * key name or both, and hands it out as a read-only span. Letters carry both and let the keysym
 * decide, digits carry both and let the position decide, and punctuation has a position only.
 * Almost all the remaining keys have a keysym only. Nothing here asks the X server or looks at a
 * layout, so whoever reads the rows has to resolve them against the current keymap.
 */
#include "hotkey/x11/virtual_key_places.h"

#include <vector>

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include <xkbcommon/xkbcommon-keysyms.h>

namespace quillon::x11 {

namespace {

std::vector<VirtualKeyPlace> buildTable() {
    std::vector<VirtualKeyPlace> table;
    const auto byKeysym = [&](std::uint8_t vk, std::uint32_t keysym) { table.push_back({vk, keysym, nullptr, true}); };

    // Letters: the layout's letter, else the key at the letter's US position.
    static const char* const letterPositions[26] = {
        "AC01", "AB05", "AB03", "AC03", "AD03", "AC04", "AC05", "AC06", "AD08", "AC07", "AC08", "AC09", "AB07",
        "AB06", "AD09", "AD10", "AD01", "AD04", "AC02", "AD05", "AD07", "AB04", "AD02", "AB02", "AD06", "AB01"};
    // The keysyms are the lower-case ones, which a letter key gives without Shift, while the
    // virtual-key codes equal the upper-case ASCII letters. For i = 25 the row is 0x5A, keysym z,
    // fallback AB01.
    for (int i = 0; i < 26; ++i)
        table.push_back({static_cast<std::uint8_t>('A' + i), static_cast<std::uint32_t>(XKB_KEY_a + i),
                         letterPositions[i], true});

    // Digits: the number row, whatever the layout types there.
    static const char* const digitPositions[10] = {"AE10", "AE01", "AE02", "AE03", "AE04",
                                                   "AE05", "AE06", "AE07", "AE08", "AE09"};
    // The list starts with AE10 because the 0 key sits at the right end of the row, after 9: i = 0
    // gives 0x30 on AE10, i = 1 gives 0x31 on AE01.
    for (int i = 0; i < 10; ++i)
        table.push_back({static_cast<std::uint8_t>('0' + i), static_cast<std::uint32_t>(XKB_KEY_0 + i),
                         digitPositions[i], false});

    // $BA-$E2: the punctuation keys at their US positions.
    const struct {
        std::uint8_t vk;
        const char* position;
    } oem[] = {{0xBA, "AC10"}, {0xBB, "AE12"}, {0xBC, "AB08"}, {0xBD, "AE11"}, {0xBE, "AB09"}, {0xBF, "AB10"},
               {0xC0, "TLDE"}, {0xDB, "AD11"}, {0xDC, "BKSL"}, {0xDD, "AD12"}, {0xDE, "AC11"}, {0xE2, "LSGT"}};
    // Keysym 0 leaves these rows no fallback: on a keyboard without an LSGT key, 0xE2 has no
    // place.
    for (const auto& o : oem)
        table.push_back({o.vk, 0, o.position, false});

    byKeysym(0x08, XKB_KEY_BackSpace);
    byKeysym(0x09, XKB_KEY_Tab);
    byKeysym(0x0D, XKB_KEY_Return);
    byKeysym(0x10, XKB_KEY_Shift_L);
    byKeysym(0x11, XKB_KEY_Control_L);
    byKeysym(0x12, XKB_KEY_Alt_L);
    byKeysym(0x13, XKB_KEY_Pause);
    byKeysym(0x14, XKB_KEY_Caps_Lock);
    byKeysym(0x1B, XKB_KEY_Escape);
    byKeysym(0x20, XKB_KEY_space);
    byKeysym(0x21, XKB_KEY_Prior);
    byKeysym(0x22, XKB_KEY_Next);
    byKeysym(0x23, XKB_KEY_End);
    byKeysym(0x24, XKB_KEY_Home);
    byKeysym(0x25, XKB_KEY_Left);
    byKeysym(0x26, XKB_KEY_Up);
    byKeysym(0x27, XKB_KEY_Right);
    byKeysym(0x28, XKB_KEY_Down);
    byKeysym(0x2C, XKB_KEY_Print);
    byKeysym(0x2D, XKB_KEY_Insert);
    byKeysym(0x2E, XKB_KEY_Delete);
    byKeysym(0x5B, XKB_KEY_Super_L);
    byKeysym(0x5C, XKB_KEY_Super_R);
    byKeysym(0x5D, XKB_KEY_Menu);
    for (int i = 0; i < 10; ++i)
        byKeysym(static_cast<std::uint8_t>(0x60 + i), static_cast<std::uint32_t>(XKB_KEY_KP_0 + i));
    byKeysym(0x6A, XKB_KEY_KP_Multiply);
    byKeysym(0x6B, XKB_KEY_KP_Add);
    byKeysym(0x6C, XKB_KEY_KP_Separator);
    byKeysym(0x6D, XKB_KEY_KP_Subtract);
    byKeysym(0x6E, XKB_KEY_KP_Decimal);
    byKeysym(0x6F, XKB_KEY_KP_Divide);
    for (int i = 0; i < 24; ++i)
        byKeysym(static_cast<std::uint8_t>(0x70 + i), static_cast<std::uint32_t>(XKB_KEY_F1 + i));
    byKeysym(0x90, XKB_KEY_Num_Lock);
    byKeysym(0x91, XKB_KEY_Scroll_Lock);
    // The left-hand codes repeat the keysyms of 0x10 to 0x12, so a search from keysym to virtual
    // key meets two rows for each of them.
    byKeysym(0xA0, XKB_KEY_Shift_L);
    byKeysym(0xA1, XKB_KEY_Shift_R);
    byKeysym(0xA2, XKB_KEY_Control_L);
    byKeysym(0xA3, XKB_KEY_Control_R);
    byKeysym(0xA4, XKB_KEY_Alt_L);
    // Layouts with AltGr usually have ISO_Level3_Shift on this key instead of Alt_R, so the
    // position is needed to find it there.
    table.push_back({0xA5, XKB_KEY_Alt_R, "RALT", true});
    return table;
}

}  // namespace

std::span<const VirtualKeyPlace> virtualKeyPlaces() {
    // The span points into this vector, so the vector must stay unchanged once built.
    static const std::vector<VirtualKeyPlace> table = buildTable();
    return table;
}

}  // namespace quillon::x11
