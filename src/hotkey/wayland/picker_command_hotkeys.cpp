#include "hotkey/wayland/picker_command_hotkeys.h"

#include <QCoreApplication>
#include <QDir>

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

PickerCommandHotkeys::PickerCommandHotkeys(StartRequests& requests) : requests_(requests) {
    QObject::connect(&requests_, &StartRequests::pickerRequested, &requests_, [this] { deliver(); });
}

// The key combination is ignored, and the result is true even for windows that are not remembered.
// Among receivers the last one registered wins, along with its id.
bool PickerCommandHotkeys::registerHotKey(QWidget* window, quint16 id, quint32, quint32) {
    // Windows that answer no hotkey only reserve theirs, which means nothing here.
    if (auto* receiver = dynamic_cast<HotKeyReceiver*>(window)) {
        receiverWindow_ = window;
        receiver_ = receiver;
        receiverId_ = id;
    }
    return true;
}

void PickerCommandHotkeys::deliver() {
    if (!receiverWindow_) {
        qCWarning(waylandLog) << "a picker request came before a window answers hotkeys; it is dropped";
        return;
    }
    receiver_->WMHotKey(receiverId_);
}

QString PickerCommandHotkeys::wayInForce() {
    const QString command =
            QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) + QStringLiteral(" --picker");
    if (!requests_.listening()) {
        return QStringLiteral("Hotkey unter Wayland: ein anderes laufendes Quillon nimmt den Befehl \"%1\" "
                              "entgegen, dieses nicht.")
                .arg(command);
    }
    return QStringLiteral("Hotkey unter Wayland: der Befehl \"%1\", in den Tastatur-Einstellungen des "
                          "Desktops einer Tastenkombination zugewiesen.")
            .arg(command);
}

}  // namespace quillon::wayland
