/*
 * Types text through a virtual keyboard that calls back while it works. The callback runs Qt's
 * events, so stopTyping can be called in the middle of a text, and the callback then returns that
 * request to the keyboard.
 */
#include "hotkey/wayland/wayland_keyboards.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "desktop/character_names.h"
#include "hotkey/wayland/key_plan.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

void VirtualKeyboardOutput::typeText(const QString& text) {
    const auto typing = stop_.begin();
    keyboard_->type(text, [this] {
        // Input events for our own windows stay queued meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return stop_.asked();
    });
}

bool VirtualKeyboardOutput::stopTyping() {
    if (!stop_.ask())
        return false;
    qCInfo(waylandLog) << "virtual keyboard: the user stops the text";
    return true;
}

std::u32string VirtualKeyboardOutput::untypableCharacters(const QString& text) {
    return untypableCodePoints(codePointsOf(text));
}

void NoKeyboardOutput::typeText(const QString& text) {
    // size() counts UTF-16 units: U+1F600 counts as two.
    qCWarning(waylandLog) << "nothing typed: this desktop offers no way to type;" << text.size()
                          << "characters left out";
}

}  // namespace quillon::wayland
