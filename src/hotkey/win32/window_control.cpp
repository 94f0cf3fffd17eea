#include "hotkey/win32/window_control.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

#include "hotkey/win32/win32_log.h"
#include "hotkey/win32/win32_api.h"

namespace quillon::win32 {

namespace {

constexpr int kSettleTimeoutMs = 500;
constexpr int kPollMs = 10;
constexpr int kSettledPolls = 3;
constexpr int kTitleRoom = 255;  // 254 characters and the terminating zero

HWND handle(std::uintptr_t window) {
    return reinterpret_cast<HWND>(window);
}

// Shares the input state of our thread with another thread's while it is alive: Windows lets a
// thread that shares the foreground thread's input move the foreground and activate windows of
// the threads it is attached to.
class InputAttachment {
public:
    explicit InputAttachment(DWORD other) : self_(GetCurrentThreadId()), other_(other) {
        attached_ = other_ != 0 && other_ != self_ && AttachThreadInput(self_, other_, TRUE);
        if (other_ != 0 && other_ != self_ && !attached_)
            qCInfo(lcWin32, "AttachThreadInput to thread %lu failed (error %lu)", other_, GetLastError());
    }
    ~InputAttachment() {
        if (attached_)
            AttachThreadInput(self_, other_, FALSE);
    }
    InputAttachment(const InputAttachment&) = delete;
    InputAttachment& operator=(const InputAttachment&) = delete;

private:
    DWORD self_;
    DWORD other_;
    bool attached_ = false;
};

bool settledInFront(HWND window) {
    const QDeadlineTimer deadline(kSettleTimeoutMs);
    int settled = 0;
    while (!deadline.hasExpired()) {
        if (!IsWindow(window))
            return false;
        if (GetForegroundWindow() == window) {
            if (++settled >= kSettledPolls)
                return true;
        } else {
            settled = 0;
        }
        QThread::msleep(kPollMs);
    }
    return false;
}

}  // namespace

std::uintptr_t WindowControl::foregroundWindow() {
    return reinterpret_cast<std::uintptr_t>(GetForegroundWindow());
}

QString WindowControl::title(std::uintptr_t window) {
    if (window == 0)
        return {};
    wchar_t text[kTitleRoom] = {};
    SetLastError(ERROR_SUCCESS);
    int length = GetWindowTextW(handle(window), text, kTitleRoom);
    if (length == 0 && GetLastError() != ERROR_SUCCESS)
        qCInfo(lcWin32, "GetWindowTextW for window 0x%llx failed (error %lu)", static_cast<unsigned long long>(window),
               GetLastError());
    length = std::max(0, std::min(length, kTitleRoom - 1));
    // The room cuts a title of more than 254 units after the 254th, which may be half a pair.
    if (length == kTitleRoom - 1 && QChar::isHighSurrogate(text[length - 1]))
        --length;
    return QString::fromWCharArray(text, length);
}

bool WindowControl::exists(std::uintptr_t window) {
    return window != 0 && IsWindow(handle(window));
}

// Windows gives the foreground only to the program the user last worked in (a click in the
// picker, a hotkey) and to threads that share its input. The plain request is enough in the
// usual case; otherwise our thread shares the input of the foreground window's thread and the
// target's while it asks again.
bool WindowControl::bringToFront(std::uintptr_t window) {
    HWND target = handle(window);
    if (!exists(window)) {
        qCInfo(lcWin32, "window 0x%llx no longer exists: not brought to the front",
               static_cast<unsigned long long>(window));
        return false;
    }
    if (IsIconic(target)) {
        ShowWindow(target, SW_RESTORE);
        if (IsIconic(target))
            qCInfo(lcWin32, "ShowWindow could not restore window 0x%llx", static_cast<unsigned long long>(window));
    }
    const DWORD targetThread = GetWindowThreadProcessId(target, nullptr);
    if (!SetForegroundWindow(target) || GetForegroundWindow() != target) {
        const InputAttachment toForeground(GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
        const InputAttachment toTarget(targetThread);
        BringWindowToTop(target);
        if (!SetForegroundWindow(target))
            qCWarning(lcWin32, "SetForegroundWindow refused window 0x%llx", static_cast<unsigned long long>(window));
    }
    {
        // SetActiveWindow acts on windows of threads that share our input only.
        const InputAttachment toTarget(targetThread);
        SetActiveWindow(target);
    }
    if (settledInFront(target))
        return true;
    qCWarning(lcWin32, "window 0x%llx did not stay in front within the wait: keys sent next may reach another window",
              static_cast<unsigned long long>(window));
    return false;
}

void WindowControl::letOtherProgramsTakeTheFront() {
    if (!AllowSetForegroundWindow(ASFW_ANY))
        qCInfo(lcWin32, "AllowSetForegroundWindow failed (error %lu): the running Quillon may stay behind",
               GetLastError());
}

}  // namespace quillon::win32
