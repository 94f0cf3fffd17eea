#include "hotkey/wayland/wayland_keyboards.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>

#include "desktop/character_names.h"
#include "hotkey/wayland/key_plan.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

void VirtualKeyboardOutput::typeText(const QString& text) {
    typing_ = true;
    stopAsked_ = false;
    const auto done = qScopeGuard([this] { typing_ = false; });
    keyboard_->type(text, [this] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return stopAsked_;
    });
}

bool VirtualKeyboardOutput::stopTyping() {
    if (!typing_)
        return false;
    qCInfo(waylandLog) << "virtual keyboard: the user stops the text";
    stopAsked_ = true;
    return true;
}

std::u32string VirtualKeyboardOutput::untypableCharacters(const QString& text) {
    return untypableCodePoints(codePointsOf(text));
}

void NoKeyboardOutput::typeText(const QString& text) {
    qCWarning(waylandLog) << "nothing typed: this desktop offers no way to type;" << text.size()
                          << "characters left out";
}

}  // namespace quillon::wayland
