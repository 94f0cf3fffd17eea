#pragma once

#include <QString>

namespace quillon {

// Types text, code unit by code unit, into the window that has the keyboard focus: for each
// the shift keys its key needs, the key, and the shift keys released again, back to back.
void TypeText(const QString& text);

}  // namespace quillon
