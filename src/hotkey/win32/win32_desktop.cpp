#include "hotkey/win32/win32_desktop.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <optional>
#include <utility>

#include "desktop/atom_table.h"
#include "desktop/typing_events.h"
#include "hotkey/win32/hotkey_registrations.h"
#include "hotkey/win32/send_input_keyboard.h"
#include "hotkey/win32/shell_launcher.h"
#include "hotkey/win32/win32_log.h"
#include "hotkey/win32/window_control.h"

namespace quillon {

using namespace win32;

namespace {

// The program's events are taken every so many characters: often enough that a press of the
// hotkey stops the text at once, seldom enough to cost little.
constexpr std::size_t kCharactersBetweenEvents = 32;

}  // namespace

struct Win32Desktop::Impl {
    AtomTable atoms;
    HotKeyRegistrations hotkeys;
    std::unique_ptr<SendInputKeyboard> keyboard;
    ShellLauncher launcher;
    StopRequest stop;
    std::uintptr_t target = 0;  // the foreground window when the text began
    std::size_t sinceEvents = 0;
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
    const auto typing = impl_->stop.begin();
    TypeText(text, *this);
}

bool Win32Desktop::stopTyping() {
    if (!impl_->stop.ask())
        return false;
    qCInfo(lcWin32, "the user stops the text");
    return true;
}

std::optional<KeyStroke> Win32Desktop::keyFor(char16_t c) {
    return SendInputKeyboard::keyFor(c);
}

void Win32Desktop::sendKey(quint8 virtualKey, bool up) {
    impl_->keyboard->key(virtualKey, up);
}

void Win32Desktop::beginTyping(const QString&) {
    impl_->keyboard->begin();
    impl_->target = WindowControl::foregroundWindow();
    impl_->sinceEvents = 0;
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

// Each character goes out in one SendInput call right after this look: the foreground cannot be
// held while the keys go, but nothing but that call comes between the look and them.
TypingHalt Win32Desktop::mayGoOn(char32_t) {
    Impl& d = *impl_;
    if (++d.sinceEvents >= kCharactersBetweenEvents) {
        d.sinceEvents = 0;
        takeEventsWhileTyping();
    }
    std::optional<QDeadlineTimer> heldFor;
    for (;;) {
        if (d.stop.asked())
            return TypingHalt::StopAsked;
        if (WindowControl::foregroundWindow() != d.target) {
            qCWarning(lcWin32, "the target window is no longer the foreground window: the rest of the text is not typed");
            return TypingHalt::TargetLeftFront;
        }
        const std::vector<quint8> held = SendInputKeyboard::heldShiftKeys();
        if (held.empty())
            return TypingHalt::None;
        // Keys the user holds would combine with the text's (Ctrl and a letter make a control
        // character): the text waits, taking events, for the hotkey or for the keys to be let go.
        if (!heldFor) {
            heldFor = QDeadlineTimer(SendInputKeyboard::kHeldKeysTimeoutMs);
        } else if (heldFor->hasExpired()) {
            d.keyboard->letGo(held);
            heldFor.reset();
            continue;
        }
        QThread::msleep(SendInputKeyboard::kPollMs);
        takeEventsWhileTyping();
    }
}

}  // namespace quillon
