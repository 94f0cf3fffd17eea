#include "hotkey/type_text.h"

#include "hotkey/desktop_services.h"

namespace quillon {

void TypeText(const QString& text) {
    DesktopServices& services = desktop();
    for (const QChar c : text) {
        const qint16 scan = services.VkKeyScanW(c.unicode());
        if (scan == -1)
            continue;  // on no key of the layout: sending the fallback key would fire shortcuts
        const auto key = static_cast<quint8>(scan & 0xFF);
        const auto shift = static_cast<quint8>((scan >> 8) & 0xFF);
        if (shift & 1)
            services.keybd_event(VK_SHIFT, 0, 0, 0);
        if (shift & 2)
            services.keybd_event(VK_CONTROL, 0, 0, 0);
        if (shift & 4)
            services.keybd_event(VK_MENU, 0, 0, 0);
        services.keybd_event(key, 0, 0, 0);
        services.keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        if (shift & 4)
            services.keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
        if (shift & 2)
            services.keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
        if (shift & 1)
            services.keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    }
}

}  // namespace quillon
