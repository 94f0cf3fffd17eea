#pragma once

#include "desktop/atom_table.h"
#include "desktop/desktop.h"
#include "desktop/qt_launcher.h"

namespace quillon {

// For a window system Quillon has no desktop layer for: no hotkey can be reserved, nothing is
// known of other windows and nothing is typed; the program says so once on stderr. Programs and
// web pages still start (Qt does that on any desktop).
class NullDesktop : public Desktop, Hotkeys, TargetWindows, KeyboardOutput {
public:
    explicit NullDesktop(const QString& platformName);

    Hotkeys& hotkeys() override { return *this; }
    TargetWindows& windows() override { return *this; }
    KeyboardOutput& keyboard() override { return *this; }
    Launcher& launcher() override { return launcher_; }
    QString missingForTyping() override;

private:
    quint16 hotKeyId(const QString& name) override { return atoms_.add(name); }
    bool registerHotKey(QWidget*, quint16, quint32, quint32) override { return false; }
    std::optional<WindowHandle> windowInFront() override { return std::nullopt; }
    std::optional<QString> titleOf(WindowHandle) override { return std::nullopt; }
    bool bringToFront(WindowHandle) override { return false; }
    std::optional<bool> stillExists(WindowHandle) override { return std::nullopt; }
    WindowHandle handleOf(QWidget* window) override;
    void typeText(const QString&) override {}

    QString platformName_;
    AtomTable atoms_;
    QtLauncher launcher_;
};

}  // namespace quillon
