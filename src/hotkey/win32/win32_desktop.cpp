/*
 * Forwards the desktop interfaces to the parts that do the work: hotkeys, launches and key events
 * to the members of Impl, window questions to WindowControl. For typing, TypeText gets this object
 * as its keyboard; key events gather in the SendInputKeyboard until endCharacter or endTyping
 * flushes them.
 */
#include "hotkey/win32/win32_desktop.h"

#include <QWidget>
#include <utility>

#include "desktop/atom_table.h"
#include "hotkey/win32/hotkey_registrations.h"
#include "hotkey/win32/send_input_keyboard.h"
#include "hotkey/win32/shell_launcher.h"
#include "hotkey/win32/window_control.h"

namespace quillon {

using namespace win32;

struct Win32Desktop::Impl {
    AtomTable atoms;
    // Its constructor installs an event filter on the application object, which must therefore
    // exist before Impl is made.
    HotKeyRegistrations hotkeys;
    std::unique_ptr<SendInputKeyboard> keyboard;
    ShellLauncher launcher;
};

Win32Desktop::Win32Desktop() : Win32Desktop(std::make_unique<SendInputKeyboard>()) {}

Win32Desktop::Win32Desktop(std::unique_ptr<SendInputKeyboard> keyboard) : impl_(std::make_unique<Impl>()) {
    impl_->keyboard = std::move(keyboard);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Win32Desktop::~Win32Desktop() = default;

Launcher& Win32Desktop::launcher() {
    return impl_->launcher;
}

quint16 Win32Desktop::hotKeyId(const QString& name) {
    return impl_->atoms.add(name);
}

bool Win32Desktop::registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) {
    return impl_->hotkeys.add(window, id, modifiers, virtualKey);
}

std::optional<WindowHandle> Win32Desktop::windowInFront() {
    // Holds 0, not nullopt, while Windows has no foreground window.
    return WindowControl::foregroundWindow();
}

std::optional<QString> Win32Desktop::titleOf(WindowHandle window) {
    return WindowControl::title(static_cast<std::uintptr_t>(window));
}

bool Win32Desktop::bringToFront(WindowHandle window) {
    return WindowControl::bringToFront(static_cast<std::uintptr_t>(window));
}

std::optional<bool> Win32Desktop::stillExists(WindowHandle window) {
    return WindowControl::exists(static_cast<std::uintptr_t>(window));
}

WindowHandle Win32Desktop::handleOf(QWidget* window) {
    // winId() creates the native window if the widget has none yet.
    return window ? static_cast<WindowHandle>(window->winId()) : 0;
}

void Win32Desktop::typeText(const QString& text) {
    TypeText(text, *this);
}

std::optional<KeyStroke> Win32Desktop::keyFor(char16_t c) {
    return SendInputKeyboard::keyFor(c);
}

void Win32Desktop::sendKey(quint8 virtualKey, bool up) {
    impl_->keyboard->key(virtualKey, up);
}

void Win32Desktop::beginTyping(const QString&) {
    impl_->keyboard->begin();
}

void Win32Desktop::endTyping() {
    impl_->keyboard->end();
}

void Win32Desktop::typeCharacterWithoutKey(char32_t c) {
    impl_->keyboard->character(c);
}

void Win32Desktop::endCharacter() {
    // One call per flush: U+1F600 typed without a key is four events, each surrogate down and up.
    impl_->keyboard->flush();
}

}  // namespace quillon
