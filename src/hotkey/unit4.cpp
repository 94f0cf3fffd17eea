#include "hotkey/unit4.h"

#include "shell/window_setup.h"
#include "ui_unit4.h"

namespace quillon {

TForm4* Form4 = nullptr;

TForm4::TForm4() : ui(std::make_unique<Ui::TForm4>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    centreOnScreen(this);
}

TForm4::~TForm4() = default;

}  // namespace quillon
