#pragma once

#include <QLineEdit>

namespace quillon {

// The settings window's hotkey control. Its value is a hotkey value: the virtual-key code in the
// low byte, $2000 Shift, $4000 Ctrl, $8000 Alt. It shows the combination in German
// ("Strg + T"), nothing for 0. Whatever the user types becomes Ctrl plus that one key, so a
// typed value is always $4000 + key code; Tab and Shift+Tab still move the focus on.
class HotKeyEdit : public QLineEdit {
public:
    explicit HotKeyEdit(QWidget* parent = nullptr);

    quint16 value() const { return value_; }
    // Takes the modifier bits and the low byte of the key code, as the control keeps them.
    void setValue(quint16 value);

    // The German text for a hotkey value.
    static QString textOf(quint16 value);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    quint16 value_ = 0;
};

}  // namespace quillon
