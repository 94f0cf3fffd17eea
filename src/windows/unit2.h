#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm2;
}

namespace quillon {

// The snippet editor. Its memo holds a snippet text: every line followed by CR LF.
class TForm2 : public QWidget {
public:
    TForm2();
    ~TForm2() override;

    // The memo's text with CR LF line ends, and setting it as the program does (a change that
    // Memo1Change sees).
    QString memoText() const;
    void setMemoText(const QString& text);
    // Empties the memo without a change: "Speichern" keeps its state.
    void emptyMemo();
    // "Texte bearbeiten/ändern": an empty memo that belongs to no file.
    void startNewText();
    // "Texte bearbeiten/ändern" disables "Speichern" itself, as emptying does not.
    void setSpeichernEnabled(bool enabled);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Memo1Change();
    // Asks for a name, completes ".Txt" and writes the memo there; false when the user cancelled
    // or did not want a file overwritten, so nothing was written.
    bool FileSaveAs();

private:
    std::unique_ptr<Ui::TForm2> ui;
    // The current file, written straight by "Speichern" when set: the ".txt" file "Öffnen"
    // loaded. Cleared whenever the memo is emptied after a save or by "Texte bearbeiten/ändern".
    QString FFileName;
    // What the save dialog offers next: the name of the last save, in the folder of the
    // editor's last file dialog.
    QString saveDialogFileName_;
    QString lastDialogFolder_;
};

extern TForm2* Form2;

}  // namespace quillon
