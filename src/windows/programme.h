#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TProgramm;
}

namespace quillon {

// The window about the maker's other programs.
class TProgramm : public QWidget {
public:
    TProgramm();
    ~TProgramm() override;

private:
    std::unique_ptr<Ui::TProgramm> ui;
};

extern TProgramm* Programm;

}  // namespace quillon
