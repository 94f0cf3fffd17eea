#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <memory>

#include "desktop/desktop.h"
#include "desktop/qt_launcher.h"
#include "desktop/start_requests.h"
#include "hotkey/wayland/wayland_windows.h"

namespace quillon::wayland {

// The desktop roles in a Wayland session. How presses arrive and how keys are made differ from
// desktop to desktop, so both are parts handed in by the chooser (createWaylandDesktop).
class WaylandDesktop : public Desktop {
public:
    // missing: for each way of typing that was tried and failed, why (German); shown to the user
    // at start when no keyboard was found.
    WaylandDesktop(std::unique_ptr<Hotkeys> hotkeys, std::unique_ptr<KeyboardOutput> keyboard,
                   QStringList missing = {});

    Hotkeys& hotkeys() override { return *hotkeys_; }
    TargetWindows& windows() override { return windows_; }
    KeyboardOutput& keyboard() override { return *keyboard_; }
    Launcher& launcher() override { return launcher_; }
    QString missingForTyping() override;

private:
    std::unique_ptr<Hotkeys> hotkeys_;
    std::unique_ptr<KeyboardOutput> keyboard_;
    QStringList missing_;
    bool canType_;
    WaylandTargetWindows windows_;
    QtLauncher launcher_;
};

// A way of typing the chooser found, or none (output empty) with the reasons why.
struct KeyboardChoice {
    std::unique_ptr<KeyboardOutput> output;
    QStringList missing;
};

// The first way of typing this desktop offers: its virtual keyboard protocol (wlroots
// desktops), else the portal's remote desktop keyboard (GNOME, KDE) on portalBus, which keeps
// its restore token in tokenFile.
KeyboardChoice chooseKeyboard(const QDBusConnection& portalBus, const QString& tokenFile);

// "quillon --picker" (the picker requests of later starts) always, and the portal's global
// shortcuts on portalBus where the desktop offers them. Where the portal refuses them for want of
// an app id, they are asked for again on new connections to the session bus that register appId
// (none where it is empty).
std::unique_ptr<Hotkeys> chooseHotkeys(const QDBusConnection& portalBus, const QString& appId,
                                       StartRequests& laterStarts);

// The Wayland desktop for the program in appDir: hotkeys and typing as the choosers find, with
// the portal on portalBus (the user's session bus), to which the program is first introduced by
// its appId (see registerWithHostRegistry).
std::unique_ptr<WaylandDesktop> createWaylandDesktop(const QDBusConnection& portalBus, const QString& appDir,
                                                     const QString& appId, StartRequests& laterStarts);

}  // namespace quillon::wayland
