/*
 * Shows help topics in a small window, with the archive itself as the source of pages, pictures
 * and style sheets. HelpWindow opens a HelpFile, shares it with its HelpBrowser and asks it for a
 * topic path; the browser turns the path into a chm URL, and QTextBrowser then fetches the content
 * through loadResource. Each change of page comes back as sourceChanged, which hides the notice
 * and renews the title. A notice must therefore be set after the page it belongs to.
 */
#include "toolkit/help_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/io_error.h"
#include "desktop/launcher.h"
#include "toolkit/help_file.h"
#include "toolkit/web_link.h"

namespace quillon {

namespace {

// Marks URLs that lead into the archive: the topic "/start.htm" becomes "chm:/start.htm", and
// relative links in it resolve to the same scheme.
const QString kScheme = QStringLiteral("chm");
constexpr QSize kWindowSize{640, 560};

QUrl topicUrl(const QString& topic) {
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(topic);
    return url;
}

}  // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    // QTextBrowser would otherwise load a clicked link itself; now it only emits anchorClicked,
    // and followLink decides.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

HelpBrowser::~HelpBrowser() = default;

void HelpBrowser::setHelpFile(std::shared_ptr<const HelpFile> file) {
    file_ = std::move(file);
    // Pictures and style sheets of the file shown before must not be taken from the cache.
    document()->clear();
    // Back and forward must not lead to topics of the earlier file.
    clearHistory();
}

void HelpBrowser::showTopic(const QString& topic) {
    setSource(topicUrl(topic));
}

// QTextBrowser calls this for the page and for what the page refers to. In "chm:/a/b.htm" the name
// "c.png" resolves to "chm:/a/c.png", and its path "/a/c.png" is the object's name in the archive.
// Other schemes yield nothing, without falling back to the base class, which could read local
// files.
QVariant HelpBrowser::loadResource(int, const QUrl& name) {
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (!file_ || url.scheme() != kScheme)
        return {};
    const std::optional<QByteArray> bytes = file_->read(url.path());
    return bytes ? QVariant(*bytes) : QVariant();
}

void HelpBrowser::followLink(const QUrl& link) {
    const QUrl url = link.isRelative() ? source().resolved(link) : link;
    // Web addresses are tested first and leave the window. A topic is checked with contains before
    // the switch, so a dead link leaves the current page standing; the whole URL is passed on, so
    // a fragment still leads to its anchor.
    if (isWebAddress(url))
        openWebPage(url.toString());
    else if (url.scheme() == kScheme && file_ && file_->contains(url.path()))
        setSource(url);
}

HelpWindow::HelpWindow()
    : browser_(new HelpBrowser(this)),
      notice_(new QLabel(this)),
      back_(new QPushButton(QStringLiteral("Zurück"), this)),
      forward_(new QPushButton(QStringLiteral("Vorwärts"), this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    // A dialog, so that the desktop keeps it above the window it belongs to (X11 names the owner
    // of dialogs only); not modal, with the title bar buttons of a window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Quillon-Hilfe"));
    resize(kWindowSize);

    auto* start = new QPushButton(QStringLiteral("Startseite"), this);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addWidget(start);
    buttons->addStretch(1);
    buttons->addWidget(close);

    notice_->setWordWrap(true);
    notice_->setFrameShape(QFrame::StyledPanel);
    notice_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(notice_);
    layout->addWidget(browser_, 1);

    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    connect(start, &QPushButton::clicked, this, &HelpWindow::showStartPage);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Runs for links, back and forward as well as for showTopic, so a notice lasts only until the
    // next page. The document is loaded by then, and its title can be read.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        notice_->hide();
        updateTitle();
    });
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::showContext(const QString& helpFilePath, int context) {
    // The file is opened anew each time, so a help file replaced meanwhile is shown as it is now.
    auto file = std::make_shared<const HelpFile>(helpFilePath);
    // Reached only when the file could be opened; if the constructor throws, window and browser
    // keep the file they had.
    file_ = file;
    browser_->setHelpFile(file);
    // A negative number must not reach the cast, which would turn -1 into 4294967295 and look that
    // up.
    const QString topic = context >= 0 ? file->topicFor(static_cast<quint32>(context)) : QString();
    if (!topic.isEmpty()) {
        browser_->showTopic(topic);
        return;
    }
    // The start page comes first, since its sourceChanged hides the notice. If the file names no
    // start page, this throws and no notice appears.
    showStartPage();
    notice_->setText(QStringLiteral("Zur Hilfenummer %1 enthält die Hilfe-Datei kein Thema. "
                                    "Angezeigt wird die Startseite der Hilfe.")
                         .arg(context));
    notice_->show();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // close() only hides the window, as it is not set to delete itself on closing; file and
        // page remain for the next time.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showStartPage() {
    // Without a file, before the first successful showContext, the start button does nothing.
    if (!file_)
        return;
    const QString start = file_->defaultTopic();
    if (start.isEmpty())
        throw ioError(IoAction::Read, file_->path(), QStringLiteral("die Hilfe-Datei nennt keine Startseite"));
    browser_->showTopic(start);
}

void HelpWindow::updateTitle() {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Quillon-Hilfe") : QStringLiteral("Quillon-Hilfe – ") + title);
}

}  // namespace quillon
