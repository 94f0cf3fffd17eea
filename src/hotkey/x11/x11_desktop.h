#pragma once

#include <memory>

#include "desktop/desktop.h"
#include "desktop/key_code_typing.h"
#include "desktop/qt_launcher.h"

namespace quillon {

// The desktop on X11, on Qt's own connection to the X server: hotkeys as key grabs on the root
// window, the active window and titles through EWMH, typing through XTest on the server's
// current keymap (libxkbcommon), key by key as the key-code typing helper asks, in small batches
// that each go out only while the window that had the focus at the start has it still (see
// TypingGate); between batches it takes the program's events, so that the hotkey stops a text.
class X11Desktop : public Desktop, public Hotkeys, public TargetWindows, public KeyboardOutput, public KeyCodeKeyboard {
public:
    // Requires a running QGuiApplication on the "xcb" platform.
    X11Desktop();
    ~X11Desktop() override;

    Hotkeys& hotkeys() override { return *this; }
    TargetWindows& windows() override { return *this; }
    KeyboardOutput& keyboard() override { return *this; }
    Launcher& launcher() override { return launcher_; }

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
    TypingHalt mayGoOn(char32_t next) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QtLauncher launcher_;
};

}  // namespace quillon
