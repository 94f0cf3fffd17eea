/*
 * Shows the program's messages, questions and file dialogs through one replaceable implementation.
 * The Qt version is created at the first request unless another was installed before. Its methods
 * block until the user has answered.
 */
#include "shell/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace quillon {

namespace {

// A static inside the function exists from its first use, whatever the order in which other
// globals are set up.
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> implementation;
    return implementation;
}

QString applicationTitle() {
    return QApplication::applicationName();
}

}  // namespace

Dialogs& dialogs() {
    if (!current())
        current() = std::make_unique<QtDialogs>();
    return *current();
}

// The previous implementation is destroyed here, so references from dialogs() end with it. After a
// null pointer the next dialogs() call creates the Qt version again.
void installDialogs(std::unique_ptr<Dialogs> implementation) {
    current() = std::move(implementation);
}

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

void QtDialogs::showInformation(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok);
    box.exec();
}

void QtDialogs::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"), text, QMessageBox::Ok);
    box.exec();
}

Dialogs::Answer QtDialogs::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigen"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The captions are set by hand, so they are German whatever translations Qt has loaded.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Escape and the window's close button end up here too, because Qt treats them as the
        // Cancel button.
        default:
            return Answer::Cancel;
    }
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
