#pragma once

#include <QWidget>
#include <memory>

#include "desktop/target_windows.h"

namespace Ui {
class TForm4;
}

namespace quillon {

class FileListBox;

// The picker: lists the snippet files and types the selected one into the remembered window.
class TForm4 : public QWidget {
public:
    TForm4();
    ~TForm4() override;

    // Creation handler; the program entry runs it right after setting Form4.
    void FormCreate();
    // The user selected an entry (mouse or keyboard), or clicked the selected one again.
    void FileListBox1Click();
    // "Beenden".
    void Button1Click();

    FileListBox* FileListBox1() const;
    // The text buffer: the snippet text of the last selection, as muster_lesen read it. Never
    // shown, so a plain text and no text box: a box's document would hold the text once more,
    // and take its time, for nothing.
    const QString& Memo1() const { return memo1_; }

    // Id of the picker's latest hotkey registration.
    quint16 FHotKey = 0;
    WindowHandle FLastWindowHWND = 0;

private:
    std::unique_ptr<Ui::TForm4> ui;
    QString memo1_;
};

extern TForm4* Form4;

// The window the picker types into: set only by the main window's hotkey handler; 0 = none.
extern WindowHandle TargetWindow;

// The height of each entry of the picker's list, in pixels.
inline constexpr int kPickerEntryHeight = 15;

// The folder and pattern the picker lists.
QString snippetMask();

}  // namespace quillon
