/*
 * Opens the help through the program's own commands and checks which topic the help browser shows,
 * where its window lies, which links it follows and how a bad help file is reported. The fixture
 * puts the built help file in place before it starts the program, and the tests then call form
 * handlers or emit the browser's link signal and read the result from the shared help window, the
 * scripted dialogs and the fake desktop. The last test needs no program: it reads the built file
 * directly and checks its bytes and its table of numbers.
 */
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <optional>

#include "program_fixture.h"
#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "toolkit/help_context.h"
#include "toolkit/help_file.h"
#include "toolkit/help_window.h"
#include "toolkit/program_values.h"
#include "windows/programme.h"
#include "windows/unit3.h"

namespace quillon {
namespace {

using Kind = ScriptedDialogs::Kind;

class Help : public ProgramTest {
protected:
    // The files must exist before startProgram. A dialog during the start ends the test here, so
    // later checks on boxes see what the commands caused and nothing from the start.
    void SetUp() override {
        putBuiltHelpFile();
        putFile(QStringLiteral("Styledat.txt"), "Silver");
        startProgram();
        ASSERT_TRUE(boxes->shown.empty());
    }

    // Null until a command has created the help window, so a test can assert on it before
    // following the pointer.
    HelpBrowser* browser() const { return helpWindow() ? helpWindow()->browser() : nullptr; }
};

TEST_F(Help, EachCommandOpensTheTopicOfItsContextNumber) {
    struct Case {
        const char* command;
        std::function<void()> run;
        QString topic;
        QString title;
    };
    const Case cases[] = {
        {"Hilfe (100)", [] { Form1->Hilfe2Click(); }, "/start.htm", "Willkommen bei Quillon"},
        {"Schnellstart (150)", [] { Form1->Schnellstart1Click(); }, "/schnellstart.htm", "Schnellstart"},
        {"settings' Hilfe (200)", [] { Form3->Button4Click(); }, "/einstellungen.htm", "Einstellungen"},
        {"other products' Hilfe (1450)", [] { Programm->Button15Click(); }, "/weitere_programme.htm",
         "Weitere Programme"},
    };
    // The cases run in one program without closing the help in between, so a later command must
    // also replace the topic the earlier one left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        c.run();
        ASSERT_NE(browser(), nullptr);
        EXPECT_TRUE(helpWindow()->isVisible());
        EXPECT_EQ(browser()->source().path(), c.topic);
        EXPECT_EQ(browser()->documentTitle(), c.title);
        EXPECT_TRUE(browser()->toPlainText().contains(c.title));
        EXPECT_FALSE(helpWindow()->notice()->isVisible());
    }
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Help, OpensCentredOverTheWindowThatAskedAboveItAndEscClosesIt) {
    const QRect screen = Form1->screen()->availableGeometry();
    struct Case {
        const char* asker;
        QWidget* window;
        std::function<void()> ask;
        std::optional<QPoint> at;  // where the asking window lies; a corner keeps the help on the screen
    };
    const Case cases[] = {
        {"main window", Form1, [] { Form1->Hilfe2Click(); }, std::nullopt},
        {"settings", Form3, [] { Form3->Button4Click(); }, std::nullopt},
        {"other products", Programm, [] { Programm->Button15Click(); }, std::nullopt},
        {"other products in a corner", Programm, [] { Programm->Button15Click(); }, screen.topLeft()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asker);
        // The asking window must be on the screen first: the checks below compare against its
        // native handle and its frame.
        c.window->show();
        if (c.at)
            c.window->move(*c.at);
        c.ask();
        HelpWindow* help = helpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        // The transient parent is what makes the window system keep the help above the window that
        // asked.
        EXPECT_EQ(help->windowHandle()->transientParent(), c.window->windowHandle());
        EXPECT_TRUE(help->windowFlags() & Qt::WindowCloseButtonHint);
        const QRect placed = help->frameGeometry();
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        if (!c.at) {
            // One pixel is allowed because QRect::center() rounds to whole pixels: a frame 401
            // wide at 0 has its centre at 200, one 300 wide centred over it at 50 has it at 199.
            EXPECT_LE((placed.center() - c.window->frameGeometry().center()).manhattanLength(), 1);
        } else {
            // Centring over a window in the corner would push the help past the left and top
            // edges, so it is expected exactly in the corner instead.
            EXPECT_EQ(placed.topLeft(), screen.topLeft());
        }

        // The key goes to the browser and not to the window, because Esc has to work while the
        // text has the focus.
        QTest::keyClick(help->browser(), Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible());
        c.window->hide();
    }
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Help, UnknownNumberShowsTheStartPageWithANotice) {
    // Calls the common entry directly, with a number that has no topic; the notice has to name it.
    showHelpContext(Form1, 4711);
    EXPECT_EQ(browser()->source().path(), QStringLiteral("/start.htm"));
    EXPECT_TRUE(helpWindow()->notice()->isVisible());
    EXPECT_TRUE(helpWindow()->notice()->text().contains(QStringLiteral("4711")));
    // A known number afterwards shows its topic without the notice.
    Form1->Schnellstart1Click();
    EXPECT_FALSE(helpWindow()->notice()->isVisible());
}

TEST_F(Help, TopicsShowTheirPicturesAndStyleSheetAndFollowInternalLinks) {
    Form1->Hilfe2Click();
    QTextDocument* document = browser()->document();

    // The heading takes its colour from hilfe.css.
    QTextBlock heading = document->begin();
    // Stops at the first level 1 heading. Without one the walk ends on an invalid block, which the
    // assertion catches before the colour is read.
    while (heading.isValid() && heading.blockFormat().headingLevel() != 1)
        heading = heading.next();
    ASSERT_TRUE(heading.isValid());
    EXPECT_EQ(heading.charFormat().foreground().color(), QColor(0x80, 0x00, 0x00));

    // The page is laid out with the picture the help file holds.
    const QVariant logo = document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("bilder/logo.png")));
    // The document may hand back a pixmap, an image or the encoded bytes, so each form is turned
    // into a QImage. A missing picture ends as a null image of size 0 x 0 and fails the size
    // check.
    QImage picture;
    if (logo.userType() == QMetaType::QPixmap)
        picture = logo.value<QPixmap>().toImage();
    else if (logo.userType() == QMetaType::QImage)
        picture = logo.value<QImage>();
    else
        picture = QImage::fromData(logo.toByteArray());
    EXPECT_EQ(picture.size(), QSize(128, 128)) << logo.typeName();

    // Emitting the signal stands for a click without having to find the link on the page. The
    // relative name is resolved against /start.htm.
    emit browser()->anchorClicked(QUrl(QStringLiteral("tastenkuerzel.htm")));
    EXPECT_EQ(browser()->source().path(), QStringLiteral("/tastenkuerzel.htm"));
    EXPECT_TRUE(browser()->isBackwardAvailable());
    browser()->backward();
    EXPECT_EQ(browser()->source().path(), QStringLiteral("/start.htm"));
}

TEST_F(Help, WebLinksGoToTheBrowserAndNothingElseLeavesTheHelpFile) {
    Form1->Hilfe2Click();
    emit browser()->anchorClicked(QUrl(QStringLiteral("https://quillon.example/hilfe")));
    ASSERT_EQ(fake->startedFiles.size(), 1u);
    EXPECT_EQ(fake->calls.back(), QStringLiteral("openWebPage https://quillon.example/hilfe"));

    // The count stays at the one start the web link caused, so a link that was passed on to the
    // desktop would raise it to two.
    for (const char* link : {"file:///etc/passwd", "mailto:kontakt@quillon.example", "/bin/sh"}) {
        SCOPED_TRACE(link);
        emit browser()->anchorClicked(QUrl(QString::fromLatin1(link)));
        EXPECT_EQ(fake->startedFiles.size(), 1u);
    }
    EXPECT_EQ(browser()->source().path(), QStringLiteral("/start.htm"));
    // Pictures and style sheets are fetched through loadResource without any click, so it has to
    // refuse outside files by itself; an invalid QVariant means nothing was loaded.
    EXPECT_EQ(browser()->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("file:///etc/passwd"))),
              QVariant());
}

TEST_F(Help, UnreadableHelpFileIsReportedWithItsName) {
    // The null array stands for no file at all, the other for a file that ends right after its
    // four-byte signature.
    for (const QByteArray& content : {QByteArray(), QByteArray("ITSF")}) {
        SCOPED_TRACE(content.toStdString());
        // The file is exchanged after the start, so the error appears only if the command itself
        // opens the file.
        QFile::remove(HelpFilePath);
        if (!content.isNull())
            putFile(QStringLiteral("Quillon-Hilfe.chm"), content);
        boxes->shown.clear();
        runHandler([] { Form1->Hilfe2Click(); });
        const auto errors = boxes->texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].contains(HelpFilePath)) << errors[0].toStdString();
    }
}

TEST(BuiltHelpFile, CarriesNoTimeStampsAndLeadsEveryNumberToItsTopic) {
    QFile file(QStringLiteral(QUILLON_BUILT_HELP_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.mid(0x10, 4), QByteArray(4, '\0'));

    const HelpFile help(file.fileName());
    const std::optional<QByteArray> system = help.read(QStringLiteral("/#SYSTEM"));
    ASSERT_TRUE(system);
    // Entry 10 of /#SYSTEM holds the compile time.
    bool stampSeen = false;
    // Entries start after a four-byte field. Each has a two-byte code, a two-byte length and then
    // its data, so an entry at 4 with length 4 is followed by the next at 12.
    for (qsizetype at = 4; at + 4 <= system->size();) {
        // Low byte first. The casts keep a byte of 0x80 or more from turning negative: 0x90 0x01
        // gives 400.
        const int code = static_cast<quint8>(system->at(at)) | static_cast<quint8>(system->at(at + 1)) << 8;
        const int length = static_cast<quint8>(system->at(at + 2)) | static_cast<quint8>(system->at(at + 3)) << 8;
        if (code == 10) {
            stampSeen = true;
            EXPECT_EQ(system->mid(at + 4, length), QByteArray(length, '\0'));
        }
        at += 4 + length;
    }
    // Without this check a file lacking the entry would pass, as the comparison in the loop would
    // never run.
    EXPECT_TRUE(stampSeen);
    EXPECT_EQ(help.defaultTopic(), QStringLiteral("/start.htm"));
    EXPECT_EQ(help.topicFor(1450), QStringLiteral("/weitere_programme.htm"));
    // A number without a topic gives an empty name, not the start page; falling back to that page
    // is left to the code that shows the help.
    EXPECT_EQ(help.topicFor(101), QString());
}

}  // namespace
}  // namespace quillon
