#pragma once

#include <QTextBrowser>
#include <QWidget>
#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace quillon {

class HelpFile;

// Shows the topics of the help file. Links to topics of the file are followed here; web links go
// to the desktop's browser; nothing else is opened.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent);
    ~HelpBrowser() override;

    // Uses this help file from now on (nullptr: none).
    void setHelpFile(std::shared_ptr<const HelpFile> file);
    // Shows a topic of the help file ("/start.htm").
    void showTopic(const QString& topic);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void followLink(const QUrl& link);

    std::shared_ptr<const HelpFile> file_;
};

// The help window: one topic at a time, with back, forward and the start page.
class HelpWindow : public QWidget {
public:
    HelpWindow();
    ~HelpWindow() override;

    // Opens the help file and shows the topic it maps to `context`. A number the file does not
    // map shows the default topic with a notice saying so. Throws IoError when the help file
    // cannot be opened.
    void showContext(const QString& helpFilePath, int context);

    HelpBrowser* browser() const { return browser_; }
    // The notice above the topic; hidden while there is nothing to say.
    QLabel* notice() const { return notice_; }

protected:
    // Esc closes the help, as it closes the program's other small windows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showStartPage();
    void updateTitle();

    std::shared_ptr<const HelpFile> file_;
    HelpBrowser* browser_;
    QLabel* notice_;
    QPushButton* back_;
    QPushButton* forward_;
};

}  // namespace quillon
