#pragma once

#include <QString>

namespace quillon {

// Types text into the window that has the keyboard focus, one UTF-16 code unit at a time: the
// shift keys the layout asks for, the key itself, the shift keys released again.
void TypeText(const QString& text);

}  // namespace quillon
