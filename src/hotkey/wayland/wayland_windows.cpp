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
    if (QWidget* ours = QApplication::activeWindow())
        return handleOf(ours);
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
    if (!QApplication::activeWindow())
        return true;
    // The desktop moves the focus when it has handled our hidden window: wait for it to say so,
    // answering its other events meanwhile.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(qApp, &QApplication::focusChanged, &loop, [&loop] {
        if (!QApplication::activeWindow())
            loop.quit();
    });
    bound.start(kFocusReturnBound);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !QApplication::activeWindow();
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
