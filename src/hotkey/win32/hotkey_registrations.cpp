#include "hotkey/win32/hotkey_registrations.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "desktop/hotkeys.h"
#include "hotkey/win32/win32_log.h"
#include "hotkey/win32/win32_api.h"

namespace quillon::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillonHotkeys";
// Ids an application may give RegisterHotKey.
constexpr std::size_t kMaxRegistrations = 0xBFFF;

// A press that reaches the message window outside Qt's event loop (a modal loop of Windows' own,
// such as a native file dialog's) is dispatched here instead of passing the event filter.
LRESULT CALLBACK messageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY) {
        if (auto* self = reinterpret_cast<HotKeyRegistrations*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->pressed(static_cast<quintptr>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HotKeyRegistrations::HotKeyRegistrations() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = messageWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    // Registered already by an earlier layer of this process: that class is the same.
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        qCWarning(lcWin32, "RegisterClassW for the hotkey window failed (error %lu)", GetLastError());
    HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    if (!window) {
        qCWarning(lcWin32, "CreateWindowExW for the hotkey window failed (error %lu): no hotkey can be registered",
                  GetLastError());
        return;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    messageWindow_ = window;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

HotKeyRegistrations::~HotKeyRegistrations() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (!messageWindow_)
        return;
    HWND window = static_cast<HWND>(messageWindow_);
    for (std::size_t i = 0; i < registrations_.size(); ++i)
        UnregisterHotKey(window, static_cast<int>(i + 1));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

bool HotKeyRegistrations::add(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) {
    if (!messageWindow_ || registrations_.size() >= kMaxRegistrations)
        return false;
    const int windowsId = static_cast<int>(registrations_.size() + 1);
    // A held combination repeats its key: the press counts once, as on the other desktops.
    const UINT flags = (modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT)) | MOD_NOREPEAT;
    if (!RegisterHotKey(static_cast<HWND>(messageWindow_), windowsId, flags, virtualKey)) {
        qCInfo(lcWin32, "RegisterHotKey for modifiers %u and key 0x%x failed (error %lu)", modifiers, virtualKey,
               GetLastError());
        return false;
    }
    registrations_.push_back({window, id});
    return true;
}

// Qt hands every message of the thread to the filters before it dispatches it, and a message to
// one of Qt's own windows once more from the window procedure: a press taken here is consumed,
// so it reaches the window's handler exactly once.
bool HotKeyRegistrations::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_HOTKEY || msg->hwnd != static_cast<HWND>(messageWindow_))
        return false;
    pressed(static_cast<quintptr>(msg->wParam));
    if (result)
        *result = 0;
    return true;
}

void HotKeyRegistrations::pressed(quintptr registration) {
    if (registration == 0 || registration > registrations_.size())
        return;
    const Registration& r = registrations_[registration - 1];
    if (!r.window)
        return;
    const quint16 id = r.id;
    QPointer<QWidget> window = r.window;
    // Handled from the event loop, like any other input, not inside the message filter.
    QMetaObject::invokeMethod(
        window,
        [window, id] {
            if (auto* receiver = dynamic_cast<HotKeyReceiver*>(window.data()))
                receiver->WMHotKey(id);
        },
        Qt::QueuedConnection);
}

}  // namespace quillon::win32
