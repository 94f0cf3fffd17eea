#pragma once

#include <deque>
#include <vector>

#include "toolkit/dialogs.h"

namespace quillon {

// Dialogs for tests: records what was shown and answers from a script. An unscripted question
// answers Cancel; an unscripted file dialog is cancelled.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Information, Error, Confirm, Open, Save };
    struct Shown {
        Kind kind;
        QString text;  // the box's text, or the dialog's initial folder or name
        QString filter;
    };

    std::vector<Shown> shown;
    std::deque<Answer> answers;
    std::deque<QString> fileAnswers;  // an empty name cancels the dialog

    // The texts of all boxes of one kind, in order.
    std::vector<QString> texts(Kind kind) const;

    void showMessage(const QString& text) override;
    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    Answer confirm(const QString& text) override;
    std::optional<QString> openFile(QWidget* parent, const QString& initialFolder, const QString& filter) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& initialName, const QString& filter) override;

private:
    std::optional<QString> nextFileAnswer();
};

}  // namespace quillon
