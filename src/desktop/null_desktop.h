#pragma once

#include "desktop/atom_table.h"
#include "desktop/desktop_services.h"

namespace quillon {

// For a window system Quillon has no desktop layer for: every call does nothing, and the
// program says so once on stderr. Hotkeys and typing then have no effect.
class NullDesktop : public DesktopServices {
public:
    explicit NullDesktop(const QString& platformName);

    bool RegisterHotKey(QWidget*, quint16, quint32, quint32) override { return false; }
    quint16 GlobalAddAtomW(const QString& name) override { return atoms_.add(name); }
    WindowHandle GetForegroundWindow() override { return 0; }
    bool IsWindow(WindowHandle) override { return false; }
    void SetForegroundWindow(WindowHandle) override {}
    void SetActiveWindow(WindowHandle) override {}
    QString GetWindowTextW(WindowHandle) override { return {}; }
    bool IsIconic(QWidget* applicationWindow) override;
    qint16 VkKeyScanW(char16_t) override { return -1; }
    void keybd_event(quint8, quint8, quint32, quintptr) override {}
    void beginTyping(const QString&) override {}
    void endTyping() override {}
    void typeCharacterWithoutKey(char32_t) override {}
    bool Shell_NotifyIconW(quint32, const NotifyIconData&) override { return false; }
    QPoint GetCursorPos() override;
    int ShellExecuteW(QWidget* owner, const QString& verb, const QString& file, const QString& parameters,
                      const QString& directory, int showCommand) override;
    WindowHandle handleOf(QWidget* window) override;

private:
    AtomTable atoms_;
};

}  // namespace quillon
