/*
 * Provides the program's message boxes and file choosers behind one replaceable object. Callers
 * reach it through dialogs(), which makes a QtDialogs if nothing is installed. The boxes are modal
 * and run through execInFront, so a call returns only after the user has answered. Cancelled file
 * choosers come back as an empty optional.
 */
#include "toolkit/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace quillon {

namespace {

// A local static is made at its first use, so the start-up order of other statics does not matter.
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> implementation;
    return implementation;
}

QString applicationTitle() {
    return QApplication::applicationName();
}

// The main window, the editor and the picker stay on top of normal windows; a modal box must
// come above them, or it waits unseen behind the window it blocks.
int execInFront(QMessageBox& box) {
    // Set before exec, since changing a window flag hides a window already shown.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec();
}

}  // namespace

Dialogs& dialogs() {
    if (!current())
        current() = std::make_unique<QtDialogs>();
    return *current();
}

// Destroys the previous object, so references taken from dialogs() earlier are no longer valid;
// passing null makes the next dialogs() call create a QtDialogs.
void installDialogs(std::unique_ptr<Dialogs> implementation) {
    current() = std::move(implementation);
}

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    execInFront(box);
}

void QtDialogs::showInformation(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok);
    execInFront(box);
}

void QtDialogs::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"), text, QMessageBox::Ok);
    execInFront(box);
}

Dialogs::Answer QtDialogs::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigen"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The captions are set here, so they are German even without Qt's translation.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    switch (execInFront(box)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Escape or closing the box also ends up here.
        default:
            return Answer::Cancel;
    }
}

bool QtDialogs::chooseWay(const QString& text, const QString& accept, const QString& refuse) {
    QMessageBox box(QMessageBox::Warning, applicationTitle(), text);
    QPushButton* acceptButton = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton* refuseButton = box.addButton(refuse, QMessageBox::RejectRole);
    // Enter and Escape both refuse, so accepting takes a deliberate choice.
    box.setDefaultButton(refuseButton);
    box.setEscapeButton(refuseButton);
    execInFront(box);
    // The return value of exec is not meaningful for custom buttons, so the clicked button itself
    // is compared.
    return box.clickedButton() == acceptButton;
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& initialFolder, const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(parent, QStringLiteral("Öffnen"), initialFolder, filter);
    // Qt returns an empty name when the user cancels.
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, const QString& initialName, const QString& filter) {
    // The program asks its own overwrite question.
    const QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Speichern unter"), initialName, filter,
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

}  // namespace quillon
