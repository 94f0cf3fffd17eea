#include "hotkey/hotkey_values.h"

namespace quillon {

quint16 CurrentVKey = 0;
quint16 SettingsHotKeyAtom = 0;

}  // namespace quillon
