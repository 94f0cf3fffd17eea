#pragma once

#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace quillon {

// Every modal box and file dialog of the program goes through here, so that window tests can
// script the user's answers instead of blocking.
class Dialogs {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Dialogs() = default;

    // Plain box with one OK button.
    virtual void showMessage(const QString& text) = 0;
    // Information box (information icon) with one OK button.
    virtual void showInformation(const QString& text) = 0;
    // The standard error box for an exception that escaped a handler.
    virtual void showError(const QString& text) = 0;
    // Confirmation with Yes, No and Cancel.
    virtual Answer confirm(const QString& text) = 0;
    // A warning that offers two ways on; refuse is the default (Enter) and what Escape and the
    // close box choose. True when the user chose accept.
    virtual bool chooseWay(const QString& text, const QString& accept, const QString& refuse) = 0;
    // Open and save dialogs; nullopt when the user cancels. filter as "Textdateien (*.txt)".
    virtual std::optional<QString> openFile(QWidget* parent, const QString& initialFolder, const QString& filter) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& initialName, const QString& filter) = 0;
};

Dialogs& dialogs();
void installDialogs(std::unique_ptr<Dialogs> implementation);

// Qt's own message boxes and file dialogs.
class QtDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override;
    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    Answer confirm(const QString& text) override;
    bool chooseWay(const QString& text, const QString& accept, const QString& refuse) override;
    std::optional<QString> openFile(QWidget* parent, const QString& initialFolder, const QString& filter) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& initialName, const QString& filter) override;
};

}  // namespace quillon
