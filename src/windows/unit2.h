#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm2;
}

namespace quillon {

// The snippet editor.
class TForm2 : public QWidget {
public:
    TForm2();
    ~TForm2() override;

private:
    std::unique_ptr<Ui::TForm2> ui;
};

extern TForm2* Form2;

}  // namespace quillon
