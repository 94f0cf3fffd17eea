/*
 * Stands in for real dialogs by appending each request to one shared record and returning at once.
 * Questions and choices draw from one queue of answers, file dialogs from another, both from the
 * front, so a test must queue them in the order the program asks.
 */
#include "support/scripted_dialogs.h"

namespace quillon {

std::vector<QString> ScriptedDialogs::texts(Kind kind) const {
    std::vector<QString> result;
    for (const Shown& s : shown)
        if (s.kind == kind)
            result.push_back(s.text);
    return result;
}

void ScriptedDialogs::showMessage(const QString& text) {
    shown.push_back({Kind::Message, text, {}, {}});
}

void ScriptedDialogs::showInformation(const QString& text) {
    shown.push_back({Kind::Information, text, {}, {}});
}

void ScriptedDialogs::showError(const QString& text) {
    shown.push_back({Kind::Error, text, {}, {}});
}

Dialogs::Answer ScriptedDialogs::confirm(const QString& text) {
    shown.push_back({Kind::Confirm, text, {}, {}});
    return nextAnswer();
}

bool ScriptedDialogs::chooseWay(const QString& text, const QString& accept, const QString& refuse) {
    shown.push_back({Kind::Choice, text, {}, {accept, refuse}});
    // The box is already recorded but its answer not yet taken, so the hook can still queue one.
    // Its argument refers into the record and may dangle once another box is added.
    if (whileShown)
        whileShown(shown.back());
    return nextAnswer() == Answer::Yes;
}

Dialogs::Answer ScriptedDialogs::nextAnswer() {
    if (answers.empty())
        return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const QString& initialFolder, const QString& filter) {
    shown.push_back({Kind::Open, initialFolder, filter, {}});
    return nextFileAnswer();
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget*, const QString& initialName, const QString& filter) {
    shown.push_back({Kind::Save, initialName, filter, {}});
    return nextFileAnswer();
}

// Open and save share this queue. With "a.txt" and "" queued, the first call gives a.txt, the
// second uses up the empty name and gives nothing, as does a third.
std::optional<QString> ScriptedDialogs::nextFileAnswer() {
    QString name;
    if (!fileAnswers.empty()) {
        name = fileAnswers.front();
        fileAnswers.pop_front();
    }
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

}  // namespace quillon
