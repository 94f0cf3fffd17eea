#include "windows/unit2.h"

#include "shell/window_setup.h"
#include "ui_unit2.h"

namespace quillon {

TForm2* Form2 = nullptr;

TForm2::TForm2() : ui(std::make_unique<Ui::TForm2>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    centreOnScreen(this);
}

TForm2::~TForm2() = default;

}  // namespace quillon
