#pragma once

#include <QDialog>
#include <memory>

class QLabel;

namespace Ui {
class TForm3;
}

namespace quillon {

// The settings window: hotkey and park-after-start. It works on Options, CurrentVKey and
// SettingsHotKeyAtom and keeps nothing of its own beyond its controls.
class TForm3 : public QDialog {
public:
    TForm3();
    ~TForm3() override;

    // Before each showing ("Einstellungen", after opt_lesen): the hotkey control takes the low
    // half of Options.HotKeyValue; TrayAtStart 0 clears the check box, 1 ticks it, any other
    // value leaves it as it is.
    void loadControlsFromOptions();

    void FormCreate();
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // "Speichern", "Beenden" and "Hilfe" around the middle of the window's outer width.
    void placeBottomButtons();
    // On desktops where the hotkey arrives another way than by a reserved combination: how.
    void showHotkeyWay(const QString& way);

    std::unique_ptr<Ui::TForm3> ui;
    QLabel* hotkeyWay_ = nullptr;
};

extern TForm3* Form3;

}  // namespace quillon
