#pragma once

#include <QString>
#include <array>

namespace quillon {

// The 65 characters of the program's own base64 table; the last one is the pad.
extern const QString CodeAlphabet;
// The trimmed result of the last DecodeString call.
extern QString DecodedText;

// Decodes a scrambled text: returns the result untrimmed and leaves it trimmed in DecodedText.
QString DecodeString(const QString& Str);
// The same decoding with any table of 65 characters, the last one the pad; each decoded value
// becomes the character of that code (U+0000 to U+00FF). DecodedText is left alone.
QString decodeWithAlphabet(const QString& text, const QString& alphabet);

// The texts the program carries only scrambled.
extern const std::array<QString, 2> ScrambledStatusTexts;
extern const std::array<QString, 6> ScrambledAuthorTexts;

}  // namespace quillon
