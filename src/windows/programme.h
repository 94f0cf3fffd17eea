#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TProgramm;
}

namespace quillon {

// The maker's home page that "Webseite" opens (a build setting).
extern const QString HomePageAddress;

// The window about the maker's other programs, with the way to the maker's website.
class TProgramm : public QWidget {
public:
    TProgramm();
    ~TProgramm() override;

    void Button1Click();   // "Webseite"
    void Button2Click();   // "Beenden"
    void Button15Click();  // "Hilfe"

private:
    void layOutForWhatIsShown();

    std::unique_ptr<Ui::TProgramm> ui;
};

extern TProgramm* Programm;

}  // namespace quillon
