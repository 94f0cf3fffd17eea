#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm4;
}

namespace quillon {

// The picker: lists the snippet files and types the selected one into the remembered window.
class TForm4 : public QWidget {
public:
    TForm4();
    ~TForm4() override;

private:
    std::unique_ptr<Ui::TForm4> ui;
};

extern TForm4* Form4;

}  // namespace quillon
