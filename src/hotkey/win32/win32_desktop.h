#pragma once

#include <memory>

#include "desktop/desktop.h"
#include "desktop/key_code_typing.h"

namespace quillon {

namespace win32 {
class SendInputKeyboard;
}

// The desktop on Windows itself: hotkeys with RegisterHotKey, the foreground window and its
// title from the window manager of Windows, typing through SendInput on the layout of the
// program's thread, one SendInput call per character as the key-code typing helper gives them,
// each only while the window that was in front at the start is so still; between characters it
// takes the program's events now and then, so that the hotkey stops a text. Programs and web
// pages through the shell.
class Win32Desktop : public Desktop, public Hotkeys, public TargetWindows, public KeyboardOutput, public KeyCodeKeyboard {
public:
    // Requires a running QApplication.
    Win32Desktop();
    // Typing through the keyboard given (the tests record what it would send).
    explicit Win32Desktop(std::unique_ptr<win32::SendInputKeyboard> keyboard);
    ~Win32Desktop() override;

    Hotkeys& hotkeys() override { return *this; }
    TargetWindows& windows() override { return *this; }
    KeyboardOutput& keyboard() override { return *this; }
    Launcher& launcher() override;

    quint16 hotKeyId(const QString& name) override;
    bool registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) override;

    std::optional<WindowHandle> windowInFront() override;
    std::optional<QString> titleOf(WindowHandle window) override;
    bool bringToFront(WindowHandle window) override;
    std::optional<bool> stillExists(WindowHandle window) override;
    WindowHandle handleOf(QWidget* window) override;

    void typeText(const QString& text) override;
    bool stopTyping() override;

    std::optional<KeyStroke> keyFor(char16_t c) override;
    void sendKey(quint8 virtualKey, bool up) override;
    void beginTyping(const QString& text) override;
    void endTyping() override;
    void typeCharacterWithoutKey(char32_t c) override;
    void endCharacter() override;
    TypingHalt mayGoOn(char32_t next) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillon
