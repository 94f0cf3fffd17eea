#pragma once

#include <QtGlobal>

namespace quillon {

// Key code of the hotkey: Options.VKey at start, then the key of each "Hotkey registrieren".
extern quint16 CurrentVKey;
// Id of the settings window's registrations.
extern quint16 SettingsHotKeyAtom;

}  // namespace quillon
