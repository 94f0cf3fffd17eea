#include "hotkey/wayland/wayland_keyboards.h"

#include "desktop/character_names.h"
#include "hotkey/wayland/key_plan.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

std::u32string VirtualKeyboardOutput::untypableCharacters(const QString& text) {
    return untypableCodePoints(codePointsOf(text));
}

void NoKeyboardOutput::typeText(const QString& text) {
    qCWarning(waylandLog) << "nothing typed: this desktop offers no way to type;" << text.size()
                          << "characters left out";
}

}  // namespace quillon::wayland
