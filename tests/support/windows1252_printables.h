#pragma once

#include <string>

namespace quillon::test {

// Every printable character of Windows-1252, in code page order: what a German snippet from an
// old Windows can hold.
inline std::u32string windows1252Printables() {
    std::u32string text;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        text += c;
    text += U"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        text += c;
    return text;
}

}  // namespace quillon::test
