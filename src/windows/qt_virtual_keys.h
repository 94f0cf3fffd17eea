#pragma once

#include <QtGlobal>

namespace quillon {

// The Windows virtual-key code of a key as Qt reports it (Qt::Key plus whether it came from the
// number pad); 0 for keys that have none, and for the modifier and lock keys themselves.
// Punctuation keys get the code of their US position ($BA-$E2), a character typed with Shift
// the code of its unshifted key, and the German letters the code of the key they lie on.
quint8 virtualKeyOf(int qtKey, bool keypad);

}  // namespace quillon
