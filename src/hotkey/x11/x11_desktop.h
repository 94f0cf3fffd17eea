#pragma once

#include <memory>

#include "desktop/desktop_services.h"

namespace quillon {

// The desktop on X11, on Qt's own connection to the X server: hotkeys as key grabs on the root
// window, the active window and titles through EWMH, typing through XTest on the server's
// current keymap (libxkbcommon).
class X11Desktop : public DesktopServices {
public:
    // Requires a running QGuiApplication on the "xcb" platform.
    X11Desktop();
    ~X11Desktop() override;

    bool RegisterHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) override;
    quint16 GlobalAddAtomW(const QString& name) override;
    WindowHandle GetForegroundWindow() override;
    bool IsWindow(WindowHandle window) override;
    void SetForegroundWindow(WindowHandle window) override;
    void SetActiveWindow(WindowHandle window) override;
    QString GetWindowTextW(WindowHandle window) override;
    bool IsIconic(QWidget* applicationWindow) override;
    qint16 VkKeyScanW(char16_t c) override;
    void keybd_event(quint8 virtualKey, quint8 scanCode, quint32 flags, quintptr extraInfo) override;
    void beginTyping(const QString& text) override;
    void endTyping() override;
    void typeCharacterWithoutKey(char32_t c) override;
    bool Shell_NotifyIconW(quint32 message, const NotifyIconData& data) override;
    QPoint GetCursorPos() override;
    int ShellExecuteW(QWidget* owner, const QString& verb, const QString& file, const QString& parameters,
                      const QString& directory, int showCommand) override;
    WindowHandle handleOf(QWidget* window) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillon
