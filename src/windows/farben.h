#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TFarbe;
}
class QLabel;
class QListWidget;

namespace quillon {

// The style name read from Styledat.txt or last selected in the chooser; empty at start.
extern QString ActiveStyleName;

// The style chooser: lists the looks, applies and stores the chosen one.
class TFarbe : public QWidget {
public:
    TFarbe();
    ~TFarbe() override;

    // Creation handler: reads the style file again, fills the list, names the style in Panel1.
    void FormCreate();

    void ListBox1Click();
    void ListBox1DblClick();
    void Style_ButtonClick();
    void Button22Click();

    // Reads the style name from Styledat.txt beside the program (its first line, within the
    // file's first 256 bytes) and applies it. Needs no chooser: the main window calls it before
    // the chooser exists. Throws IoError when the file cannot be read and the style manager's
    // error for an unknown name.
    static void style_lesen();
    // Writes ActiveStyleName to Styledat.txt: the name alone, in the ANSI code page, no line end.
    // The file is replaced as a whole; throws IoError when it cannot be written.
    static void style_speichern();

    QLabel* panel1() const;
    QListWidget* listBox1() const;

private:
    std::unique_ptr<Ui::TFarbe> ui;
};

extern TFarbe* Farbe;

}  // namespace quillon
