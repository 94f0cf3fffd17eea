#include "windows/hot_key_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QStringList>

#include "hotkey/hotkey_values.h"
#include "windows/qt_virtual_keys.h"

namespace quillon {

HotKeyEdit::HotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    // The text only shows the value; typing sets the value, never the text.
    setReadOnly(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void HotKeyEdit::setValue(quint16 value) {
    value_ = static_cast<quint16>(value & (HotKeyBit::Shift | HotKeyBit::Ctrl | HotKeyBit::Alt | 0xFF));
    setText(textOf(value_));
}

QString HotKeyEdit::textOf(quint16 value) {
    if (value == 0)
        return {};
    QStringList parts = modifierNames(ShortCutToHotKey(value).modifiers);
    const quint8 key = static_cast<quint8>(value & 0xFF);
    parts << (key == 0 ? QString() : keyName(key));
    return parts.join(QStringLiteral(" + "));
}

bool HotKeyEdit::event(QEvent* event) {
    // Combinations such as Ctrl+C belong to the control, not to a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event) {
    const quint8 key = virtualKeyOf(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
    if (key == 0) {
        event->ignore();
        return;
    }
    setValue(static_cast<quint16>(HotKeyBit::Ctrl + key));
    event->accept();
}

void HotKeyEdit::contextMenuEvent(QContextMenuEvent* event) {
    // No copy/paste menu: the text is not edited.
    event->accept();
}

}  // namespace quillon
