#include "hotkey/wayland/wayland_keyboards.h"

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

void NoKeyboardOutput::typeText(const QString& text) {
    qCWarning(waylandLog) << "nothing typed: this desktop offers no way to type;" << text.size()
                          << "characters left out";
}

}  // namespace quillon::wayland
