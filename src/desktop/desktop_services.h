#pragma once

#include <memory>

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace quillon {

// A top-level window of the desktop (on X11 the window id); 0 = none.
using WindowHandle = quint64;

// Modifier flags as RegisterHotKey takes them.
constexpr quint32 MOD_ALT = 1;
constexpr quint32 MOD_CONTROL = 2;
constexpr quint32 MOD_SHIFT = 4;

// Key codes (the Windows virtual-key codes, kept on every platform) and key event flags.
constexpr quint8 VK_SHIFT = 0x10;
constexpr quint8 VK_CONTROL = 0x11;
constexpr quint8 VK_MENU = 0x12;
constexpr quint32 KEYEVENTF_KEYUP = 2;

// Tray icon registration.
constexpr quint32 NIM_ADD = 0;
constexpr quint32 NIM_DELETE = 2;
constexpr quint32 NIF_MESSAGE = 1;
constexpr quint32 NIF_ICON = 2;
constexpr quint32 NIF_TIP = 4;
constexpr quint32 WM_TASKBAREVENT = 0x0401;
constexpr quint32 WM_LBUTTONDBLCLK = 0x0203;
constexpr quint32 WM_RBUTTONDOWN = 0x0204;

struct NotifyIconData {
    quint32 cbSize = 956;
    QWidget* hWnd = nullptr;
    quint32 uID = 0;
    quint32 uFlags = 0;
    quint32 uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip;
};

// Show commands for ShellExecuteW.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// A window that answers its hotkeys; windows without it only reserve their combinations.
class HotKeyReceiver {
public:
    virtual void WMHotKey(quint16 id) = 0;

protected:
    ~HotKeyReceiver() = default;
};

// A window that receives the tray icon's mouse messages (the mouse message in lParam's low word).
class TrayCallbackReceiver {
public:
    virtual void WMTASKBAREVENT(quintptr wParam, quintptr lParam) = 0;

protected:
    ~TrayCallbackReceiver() = default;
};

// Every call the program makes to the desktop. One implementation per window system, plus a
// recording fake for tests. Results are what the program relies on, nothing more.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Reserves Ctrl/Alt/Shift + key desktop-wide; each press reaches window's WMHotKey(id) if it
    // has one. False when the combination is held already (by us or another program).
    virtual bool RegisterHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) = 0;
    // The same number for the same name, letter case ignored.
    virtual quint16 GlobalAddAtomW(const QString& name) = 0;

    virtual WindowHandle GetForegroundWindow() = 0;
    // True while the window exists (it was not closed since its handle was read).
    virtual bool IsWindow(WindowHandle window) = 0;
    virtual void SetForegroundWindow(WindowHandle window) = 0;
    virtual void SetActiveWindow(WindowHandle window) = 0;
    // The window's title, at most 254 UTF-16 code units; empty when it has none.
    virtual QString GetWindowTextW(WindowHandle window) = 0;
    // True while the application (its main window) is minimised.
    virtual bool IsIconic(QWidget* applicationWindow) = 0;

    // Low byte: key code; high byte: shift bits (1 Shift, 2 Ctrl, 4 Alt); -1 when no key gives c.
    virtual qint16 VkKeyScanW(char16_t c) = 0;
    virtual void keybd_event(quint8 virtualKey, quint8 scanCode, quint32 flags, quintptr extraInfo) = 0;
    // Brackets the key events of one typed text. Between the two the layer may wait for shift
    // keys the user still holds and switch CapsLock off; endTyping puts the lock state back.
    // The text lets the layer prepare, at once, the characters no key produces.
    virtual void beginTyping(const QString& text) = 0;
    virtual void endTyping() = 0;
    // Types a character that no key of the layout produces (VkKeyScanW gave -1 for it).
    virtual void typeCharacterWithoutKey(char32_t c) = 0;

    virtual bool Shell_NotifyIconW(quint32 message, const NotifyIconData& data) = 0;
    virtual QPoint GetCursorPos() = 0;
    // Above 32: started; 32 or less: the Windows error code.
    virtual int ShellExecuteW(QWidget* owner, const QString& verb, const QString& file,
                              const QString& parameters, const QString& directory, int showCommand) = 0;

    // The handle under which the desktop knows one of our own windows.
    virtual WindowHandle handleOf(QWidget* window) = 0;
};

// The implementation in force; installed once at start (or by a test).
DesktopServices& desktop();
void installDesktop(std::unique_ptr<DesktopServices> services);

}  // namespace quillon
