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

// A control character that no text may press: below U+0020 all but Tab and CR (the line end as
// typed), and U+007F. Typed as keys they would be editing keys in the target (Backspace, Delete,
// Escape, ...).
bool isPressingControl(char32_t c);

// The text's control characters that must not be pressed, each once, in the text's order.
std::u32string pressingControlsOf(const QString& text);

// A character as the user is told about it: „ẞ“ (U+1E9E); a control character, which shows no
// sign, by its name: Steuerzeichen Rückschritt (U+0008).
QString characterName(char32_t c);

// Several, joined by commas: „ẞ“ (U+1E9E), „😀“ (U+1F600).
QString characterNames(std::u32string_view characters);

}  // namespace quillon
