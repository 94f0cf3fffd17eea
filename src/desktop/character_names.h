#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quillon {

// The text's code points; a lone surrogate stays as it is (QString::toUcs4 would make it U+FFFD,
// a character the text does not hold).
std::u32string codePointsOf(const QString& text);

// text with every one of the given characters left out.
QString withoutCharacters(const QString& text, std::u32string_view left);

// A character as the user is told about it: „ẞ“ (U+1E9E).
QString characterName(char32_t c);

// Several, joined by commas: „ẞ“ (U+1E9E), „😀“ (U+1F600).
QString characterNames(std::u32string_view characters);

}  // namespace quillon
