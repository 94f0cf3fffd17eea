/*
 * Turns a Qt key number into a one-byte virtual-key code, from constant data alone, so the answer
 * depends only on the two arguments. A number pad key is first looked up among the pad's own
 * codes. What is not found there goes the common way: the ranges for letters, digits and function
 * keys, then a table searched from the top. Several Qt keys can share one code, so a code cannot
 * be turned back into one Qt key.
 */
#include "windows/qt_virtual_keys.h"

#include <array>
#include <qnamespace.h>

namespace quillon {

namespace {

struct KeyEntry {
    int qtKey;
    quint8 virtualKey;
};

// Keys whose code does not follow from a range.
constexpr std::array kKeys{
    KeyEntry{Qt::Key_Backspace, 0x08}, KeyEntry{Qt::Key_Return, 0x0D}, KeyEntry{Qt::Key_Enter, 0x0D},
    KeyEntry{Qt::Key_Pause, 0x13}, KeyEntry{Qt::Key_Escape, 0x1B}, KeyEntry{Qt::Key_Space, 0x20},
    KeyEntry{Qt::Key_PageUp, 0x21}, KeyEntry{Qt::Key_PageDown, 0x22}, KeyEntry{Qt::Key_End, 0x23},
    KeyEntry{Qt::Key_Home, 0x24}, KeyEntry{Qt::Key_Left, 0x25}, KeyEntry{Qt::Key_Up, 0x26},
    KeyEntry{Qt::Key_Right, 0x27}, KeyEntry{Qt::Key_Down, 0x28}, KeyEntry{Qt::Key_Print, 0x2C},
    KeyEntry{Qt::Key_Insert, 0x2D}, KeyEntry{Qt::Key_Delete, 0x2E}, KeyEntry{Qt::Key_Menu, 0x5D},
    // US punctuation, unshifted and shifted.
    KeyEntry{Qt::Key_Semicolon, 0xBA}, KeyEntry{Qt::Key_Colon, 0xBA},
    KeyEntry{Qt::Key_Equal, 0xBB}, KeyEntry{Qt::Key_Plus, 0xBB},
    KeyEntry{Qt::Key_Comma, 0xBC}, KeyEntry{Qt::Key_Less, 0xBC},
    KeyEntry{Qt::Key_Minus, 0xBD}, KeyEntry{Qt::Key_Underscore, 0xBD},
    KeyEntry{Qt::Key_Period, 0xBE}, KeyEntry{Qt::Key_Greater, 0xBE},
    KeyEntry{Qt::Key_Slash, 0xBF}, KeyEntry{Qt::Key_Question, 0xBF},
    KeyEntry{Qt::Key_QuoteLeft, 0xC0}, KeyEntry{Qt::Key_AsciiTilde, 0xC0},
    KeyEntry{Qt::Key_BracketLeft, 0xDB}, KeyEntry{Qt::Key_BraceLeft, 0xDB},
    KeyEntry{Qt::Key_Backslash, 0xDC}, KeyEntry{Qt::Key_Bar, 0xDC},
    KeyEntry{Qt::Key_BracketRight, 0xDD}, KeyEntry{Qt::Key_BraceRight, 0xDD},
    KeyEntry{Qt::Key_Apostrophe, 0xDE}, KeyEntry{Qt::Key_QuoteDbl, 0xDE},
    // The digits' shifted characters on a US keyboard.
    KeyEntry{Qt::Key_Exclam, 0x31}, KeyEntry{Qt::Key_At, 0x32}, KeyEntry{Qt::Key_NumberSign, 0x33},
    KeyEntry{Qt::Key_Dollar, 0x34}, KeyEntry{Qt::Key_Percent, 0x35}, KeyEntry{Qt::Key_AsciiCircum, 0x36},
    KeyEntry{Qt::Key_Ampersand, 0x37}, KeyEntry{Qt::Key_Asterisk, 0x38}, KeyEntry{Qt::Key_ParenLeft, 0x39},
    KeyEntry{Qt::Key_ParenRight, 0x30},
    // German letters on the keys they share with US punctuation.
    KeyEntry{Qt::Key_Odiaeresis, 0xBA}, KeyEntry{Qt::Key_Adiaeresis, 0xDE},
    KeyEntry{Qt::Key_Udiaeresis, 0xDB}, KeyEntry{Qt::Key_ssharp, 0xBD},
};

// Number pad keys that are not digits.
constexpr std::array kKeypadKeys{
    KeyEntry{Qt::Key_Asterisk, 0x6A}, KeyEntry{Qt::Key_Plus, 0x6B}, KeyEntry{Qt::Key_Minus, 0x6D},
    KeyEntry{Qt::Key_Period, 0x6E}, KeyEntry{Qt::Key_Comma, 0x6E}, KeyEntry{Qt::Key_Slash, 0x6F},
};

}  // namespace

quint8 virtualKeyOf(int qtKey, bool keypad) {
    // Must come before the common part: plus, minus and the digits are known there too, with other
    // codes. Plus gives 0x6B from the pad but 0xBB from the main keys.
    if (keypad) {
        // Key_5 on the pad gives 0x60 + 5 = 0x65.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return static_cast<quint8>(0x60 + (qtKey - Qt::Key_0));
        // A pad key missing here falls through to the common part, so the pad's Enter still gives
        // 0x0D and its Home 0x24.
        for (const KeyEntry& entry : kKeypadKeys)
            if (entry.qtKey == qtKey)
                return entry.virtualKey;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<quint8>(qtKey);  // Qt uses the ASCII codes, as the virtual keys do
    // Relies on Qt numbering the function keys without gaps: F5 gives 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<quint8>(0x70 + (qtKey - Qt::Key_F1));
    for (const KeyEntry& entry : kKeys)
        if (entry.qtKey == qtKey)
            return entry.virtualKey;
    // Callers must take 0 as "no code", since no entry or range above yields it.
    return 0;
}

}  // namespace quillon
