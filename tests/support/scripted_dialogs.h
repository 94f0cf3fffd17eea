#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QStringList>

#include "toolkit/dialogs.h"

namespace quillon {

// Dialogs for tests: records what was shown and answers from a script. An unscripted question
// answers Cancel (a choice: refuse, its default); a choice takes Yes from the script as accept;
// an unscripted file dialog is cancelled.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Information, Error, Confirm, Choice, Open, Save };
    struct Shown {
        Kind kind;
        QString text;  // the box's text, or the dialog's initial folder or name
        QString filter;
        QStringList buttons;  // a choice's buttons: accept, then refuse
    };

    std::vector<Shown> shown;
    std::deque<Answer> answers;
    std::deque<QString> fileAnswers;  // an empty name cancels the dialog
    // Runs while each box is open, before it answers: the test looks at the program meanwhile.
    std::function<void(const Shown&)> whileShown;

    // The texts of all boxes of one kind, in order.
    std::vector<QString> texts(Kind kind) const;

    void showMessage(const QString& text) override;
    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    Answer confirm(const QString& text) override;
    bool chooseWay(const QString& text, const QString& accept, const QString& refuse) override;
    std::optional<QString> openFile(QWidget* parent, const QString& initialFolder, const QString& filter) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& initialName, const QString& filter) override;

private:
    Answer nextAnswer();
    std::optional<QString> nextFileAnswer();
};

}  // namespace quillon
