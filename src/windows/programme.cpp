#include "windows/programme.h"

#include "shell/window_setup.h"
#include "ui_programme.h"

namespace quillon {

TProgramm* Programm = nullptr;

TProgramm::TProgramm() : ui(std::make_unique<Ui::TProgramm>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window);
    centreOnScreen(this);
}

TProgramm::~TProgramm() = default;

}  // namespace quillon
