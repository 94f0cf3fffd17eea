#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TFarbe;
}

namespace quillon {

// The style name read from Styledat.txt or last selected in the chooser; empty at start.
extern QString ActiveStyleName;

// The style chooser.
class TFarbe : public QWidget {
public:
    TFarbe();
    ~TFarbe() override;

    // Reads the style name from Styledat.txt beside the program and applies it. Needs no chooser:
    // the main window calls it before the chooser exists. Throws IoError when the file cannot be
    // read and the style manager's error for an unknown name.
    static void style_lesen();

private:
    std::unique_ptr<Ui::TFarbe> ui;
};

extern TFarbe* Farbe;

}  // namespace quillon
