#include "hotkey/wayland/wayland_windows.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "hotkey/wayland/sway_ipc.h"

namespace quillon::wayland {

WaylandTargetWindows::WaylandTargetWindows(std::function<std::optional<QString>()> focusedTitle)
    : focusedTitle_(focusedTitle ? std::move(focusedTitle) : swayFocusedWindowTitle) {}

std::optional<WindowHandle> WaylandTargetWindows::windowInFront() {
    // While the desktop gives us the focus, ours is in front (0 for a moment between two of ours).
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        return handleOf(QApplication::activeWindow());
    return kWindowOfAnotherProgram;
}

std::optional<QString> WaylandTargetWindows::titleOf(WindowHandle window) {
    if (window != kWindowOfAnotherProgram)
        return std::nullopt;
    return focusedTitle_();
}

bool WaylandTargetWindows::bringToFront(WindowHandle window) {
    if (window != kWindowOfAnotherProgram)
        return false;
    // Only the desktop's word counts: Qt forgets our active window as soon as it is hidden, but the
    // application stays active until the desktop has moved the keyboard focus to another program.
    // The event loop meanwhile sends the hidden window's requests and takes the desktop's answer.
    const auto focusLeftUs = [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; };
    if (focusLeftUs())
        return true;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &loop, [&] {
        if (focusLeftUs())
            loop.quit();
    });
    bound.start(kFocusReturnBound);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return focusLeftUs();
}

std::optional<bool> WaylandTargetWindows::stillExists(WindowHandle window) {
    // Whichever window the desktop gives the focus back to exists; ours are never a target.
    if (window == kWindowOfAnotherProgram)
        return true;
    return std::nullopt;
}

WindowHandle WaylandTargetWindows::handleOf(QWidget* window) {
    // The widget's address: never 0 or kWindowOfAnotherProgram, and no native window is made for it.
    return window ? static_cast<WindowHandle>(reinterpret_cast<quintptr>(window)) : 0;
}

}  // namespace quillon::wayland
