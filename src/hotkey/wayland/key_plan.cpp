/*
 * Builds keymaps made to measure for a text, together with the key codes that type it. planKeys
 * walks the text once, gives each new keysym the next free key and closes the part when the keymap
 * is full; keymapText then writes the collected keysyms out as XKB text. Both derive a key's code
 * from its position in the list, so the two calculations must stay the same.
 */
#include "hotkey/wayland/key_plan.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdio>
#include <unordered_map>

namespace quillon::wayland {
namespace {

constexpr std::uint32_t kFirstKeycode = 9;  // XKB key codes are evdev codes plus 8
constexpr std::uint32_t kEvdevOffset = 8;

std::string keyName(std::uint32_t keycode) {
    // Four characters at most: XWayland hands the keymap to the X keymap compiler.
    std::array<char, 8> name{};
    // Zero padding keeps the length fixed: 9 gives I009 and 255 gives I255.
    std::snprintf(name.data(), name.size(), "I%03u", keycode);
    return name.data();
}

std::string keysymName(xkb_keysym_t keysym) {
    std::array<char, 64> name{};
    xkb_keysym_get_name(keysym, name.data(), name.size());
    return name.data();
}

std::string keymapText(const std::vector<xkb_keysym_t>& keysyms) {
    std::string codes;
    std::string symbols;
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        const auto keycode = kFirstKeycode + static_cast<std::uint32_t>(i);
        const auto name = keyName(keycode);
        codes += "    <" + name + "> = " + std::to_string(keycode) + ";\n";
        symbols += "    key <" + name + "> { [ " + keysymName(keysyms[i]) + " ] };\n";
    }
    return "xkb_keymap {\n"
                  "  xkb_keycodes \"quillon\" {\n"
                  "    minimum = 8;\n"
                  "    maximum = 255;\n" +
                  codes +
                  "  };\n"
                  "  xkb_types \"quillon\" { include \"complete\" };\n"
                  "  xkb_compatibility \"quillon\" { include \"complete\" };\n"
                  "  xkb_symbols \"quillon\" {\n" +
                  symbols +
                  "  };\n"
                  "};\n";
}

}  // namespace

std::uint32_t keysymFor(char32_t c) {
    if (c == U'\r') return XKB_KEY_Return;
    // Not every xkbcommon release refuses lone surrogates itself; they are no characters.
    if (c >= 0xD800 && c <= 0xDFFF) return XKB_KEY_NoSymbol;
    return xkb_utf32_to_keysym(static_cast<std::uint32_t>(c));
}

std::u32string untypableCodePoints(std::u32string_view text) {
    std::u32string untypable;
    for (const char32_t c : text)
        if (keysymFor(c) == XKB_KEY_NoSymbol && untypable.find(c) == std::u32string::npos)
            untypable += c;
    return untypable;
}

// For "abca" the XKB codes are 9, 10, 11 and 9 again, so keys holds 1, 2, 3, 1.
KeyPlan planKeys(std::u32string_view text) {
    KeyPlan plan;
    std::vector<xkb_keysym_t> keysyms;
    std::unordered_map<xkb_keysym_t, std::uint32_t> keycodeOf;
    KeymapPart part;

    const auto closePart = [&] {
        // Empty text, or text with nothing typable, gives no part at all.
        if (part.keys.empty()) return;
        part.keymap = keymapText(keysyms);
        plan.parts.push_back(std::move(part));
        // The moved-from part is reset, and the key assignments are cleared with it: a character
        // that comes up again in the next part needs a key in that part's keymap.
        part = {};
        keysyms.clear();
        keycodeOf.clear();
    };

    for (const char32_t c : text) {
        const auto keysym = keysymFor(c);
        if (keysym == XKB_KEY_NoSymbol) {
            if (plan.untypable.find(c) == std::u32string::npos) plan.untypable += c;
            continue;
        }
        auto found = keycodeOf.find(keysym);
        if (found == keycodeOf.end()) {
            // The 247th keysym takes code 255, the last one. The 248th closes the part first, and
            // because that empties keysyms, its code computed below is 9 again.
            if (keysyms.size() == kMaxKeysPerKeymap) closePart();
            const auto keycode = kFirstKeycode + static_cast<std::uint32_t>(keysyms.size());
            keysyms.push_back(keysym);
            found = keycodeOf.emplace(keysym, keycode).first;
        }
        part.keys.push_back(found->second - kEvdevOffset);
    }
    closePart();
    return plan;
}

}  // namespace quillon::wayland
