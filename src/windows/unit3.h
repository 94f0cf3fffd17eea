#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TForm3;
}

namespace quillon {

// The settings window: hotkey and park-after-start.
class TForm3 : public QDialog {
public:
    TForm3();
    ~TForm3() override;

private:
    std::unique_ptr<Ui::TForm3> ui;
};

extern TForm3* Form3;

}  // namespace quillon
