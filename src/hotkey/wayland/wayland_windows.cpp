#include "hotkey/wayland/wayland_windows.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "hotkey/wayland/qt_wayland_display.h"
#include "hotkey/wayland/sway_ipc.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

namespace {

// Qt forgets its focus window when that window is destroyed while it has the focus (a box closed
// a moment ago), but leaves the application active: the desktop's later word that none of ours
// has the focus then changes nothing Qt reports. Without a focus window, the focus is not ours.
// Nor is it where Qt's focus window is hidden: after a box and then the picker closed, Qt on
// GNOME 50 has kept the hidden picker as its focus window, although the desktop had moved the
// keyboard to the window the text went to.
bool oneOfOursHasFocus() {
    const QWindow* focus = QGuiApplication::focusWindow();
    return QGuiApplication::applicationState() == Qt::ApplicationActive && focus != nullptr && focus->isVisible();
}

}  // namespace

WaylandTargetWindows::WaylandTargetWindows(std::function<std::optional<QString>()> focusedTitle)
    : focusedTitle_(focusedTitle ? std::move(focusedTitle) : swayFocusedWindowTitle) {}

std::optional<WindowHandle> WaylandTargetWindows::windowInFront() {
    // While the desktop gives us the focus, ours is in front (0 for a moment between two of ours).
    if (oneOfOursHasFocus())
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
    // Where Qt has already let go of the focus, the desktop has taken it from us once it has
    // handled our windows' hiding.
    const auto focusLeftUs = [] {
        if (oneOfOursHasFocus())
            return false;
        desktopHandledOurRequests();
        return true;
    };
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && QGuiApplication::focusWindow() == nullptr)
        qCInfo(waylandLog) << "Qt counts Quillon active without a focus window; asking the desktop instead";
    if (focusLeftUs())
        return true;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto quitOnceLeft = [&] {
        if (focusLeftUs())
            loop.quit();
    };
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &loop, quitOnceLeft);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, quitOnceLeft);
    bound.start(kFocusReturnBound);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (oneOfOursHasFocus()) {
        qCWarning(waylandLog) << "the desktop kept the focus on one of Quillon's windows";
        return false;
    }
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
