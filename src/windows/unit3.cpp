#include "windows/unit3.h"

#include "shell/window_setup.h"
#include "ui_unit3.h"

namespace quillon {

TForm3* Form3 = nullptr;

TForm3::TForm3() : ui(std::make_unique<Ui::TForm3>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    centreOnScreen(this);
}

TForm3::~TForm3() = default;

}  // namespace quillon
