/*
 * Runs the chooser window, the StyleManager and Styledat.txt against each other, then checks the
 * style definitions by themselves. The fixture tests write a style file, start the program, select
 * an entry and fire the double click or call a button handler. They then compare the look in
 * force, the name in ActiveStyleName, the bytes on disk and the recorded message boxes, since
 * these can differ from one another. AppDir, the application's palette and the recorded boxes are
 * shared state, so loops that start the program again destroy its windows and reset what the last
 * round changed. The StyleFiles tests at the end need no window and work on builtInStyles() and
 * parseStyleFile().
 */
#include <QApplication>
#include <QFile>
#include <QMetaEnum>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>
#include <functional>
#include <optional>

#include "program_fixture.h"
#include "shell/program.h"
#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "toolkit/program_values.h"
#include "toolkit/style_file.h"
#include "toolkit/style_manager.h"
#include "windows/farben.h"
#include "windows/programme.h"
#include "windows/unit2.h"

namespace quillon {
namespace {

using Kind = ScriptedDialogs::Kind;

// In sorted order, because the tests compare it entry by entry with the chooser's list and with
// the sorted StyleNames(). It holds the ten built-in definitions plus "Windows", so a new style
// needs a line at its sorted place here and a higher count in the contrast test.
const QStringList kAllNames = {"Amakrits",          "Aqua Graphite",     "Emerald Light Slate", "Golden Graphite",
                               "Iceberg Classico",  "Lavender Classico", "Onyx Blue",           "Ruby Graphite",
                               "Silver",            "Slate Classico",    "Windows"};

QStringList listEntries() {
    QStringList entries;
    for (int i = 0; i < Farbe->listBox1()->count(); ++i)
        entries.append(Farbe->listBox1()->item(i)->text());
    return entries;
}

// The user selects an entry of the chooser's list.
void select(const QString& name) {
    // ASSERT_EQ leaves this helper only, not the calling test, which runs on with whatever
    // selection there was.
    const auto items = Farbe->listBox1()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // Changes the selection but not the current row; the double-click tests take their item from
    // selectedItems().
    items.front()->setSelected(true);
}

// Null means a look without a definition, which among kAllNames is "Windows" alone. The pointer
// leads into the collection behind builtInStyles(), so that collection has to outlive the call.
const StyleDefinition* definitionOf(const QString& name) {
    for (const StyleDefinition& style : builtInStyles())
        if (style.name == name)
            return &style;
    return nullptr;
}

class Styles : public ProgramTest {
protected:
    // Both files have to be in place before startProgram(), because the start reads the style name
    // and fills the panel from it.
    void startWith(const QByteArray& styleFile) {
        putFile(QStringLiteral("Quillon-Hilfe.chm"), "ITSF");
        putFile(QStringLiteral("Styledat.txt"), styleFile);
        startProgram();
    }
};

TEST_F(Styles, DoubleClickAppliesEachStyleToEveryWindowAndStoresItsNameAlone) {
    startWith("Emerald Light Slate");
    Farbe->show();
    ASSERT_EQ(listEntries(), kAllNames);
    const QWidget* windows[] = {Form1, Farbe, Programm};
    for (const QString& name : kAllNames) {
        SCOPED_TRACE(name.toStdString());
        select(name);
        // Emits the signal directly, so the handler runs without mouse events or a hit test on the
        // list.
        emit Farbe->listBox1()->itemDoubleClicked(Farbe->listBox1()->selectedItems().front());
        QApplication::processEvents();  // as the event loop does when the handler returns

        EXPECT_EQ(StyleManager::ActiveStyle(), name);
        // Compares the whole file, so a line end or a remainder of a longer name stored before
        // would fail here.
        EXPECT_EQ(fileBytes(QStringLiteral("Styledat.txt")), name.toLatin1());
        // A double click leaves the chooser open, unlike the button handler, which closes it after
        // storing.
        EXPECT_TRUE(Farbe->isVisible());
        const StyleDefinition* style = definitionOf(name);
        EXPECT_EQ(style == nullptr, name == QLatin1String("Windows"));
        // "Windows" comes last in kAllNames, so here the sheet of "Slate Classico" must be gone
        // again and not merely never set.
        EXPECT_EQ(qApp->styleSheet().isEmpty(), style == nullptr);
        for (const QWidget* window : windows) {
            if (style) {
                EXPECT_EQ(window->palette().color(QPalette::Window), style->palette.color(QPalette::Window));
            }
        }
    }
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Styles, StyleFileIsReadUpToTheFirstLineEnd) {
    struct Case {
        QByteArray file;
        QString applied;
        QString panel;
    };
    // The panel shows the name as the file spells it, while the look takes its official spelling:
    // "silver" gives the panel "silver" and the style "Silver". An empty first line counts as
    // "Windows", even when a valid name follows on the second.
    const Case cases[] = {
        {"silver\r\nOnyx Blue\r\n", "Silver", "Aktiver Style > silver"},
        {"Onyx Blue\nSilver", "Onyx Blue", "Aktiver Style > Onyx Blue"},
        {"", "Windows", "Aktiver Style > Windows"},
        {"\r\nSilver", "Windows", "Aktiver Style > Windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        startWith(c.file);
        EXPECT_EQ(StyleManager::ActiveStyle(), c.applied);
        EXPECT_EQ(Farbe->panel1()->text(), c.panel);
        EXPECT_EQ(listEntries(), kAllNames);
        EXPECT_TRUE(boxes->shown.empty());
        // Each round starts the program anew, so the windows of this one have to go first.
        destroyWindows();
    }
}

TEST_F(Styles, UnreadableOrUnknownStyleGivesTwoErrorsButEveryLookCanBeChosen) {
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        QString error;
    };
    // The trailing space in "Silver " matters: names are compared without trimming, so this one is
    // unknown although "Silver" exists.
    const Case cases[] = {
        {"missing", std::nullopt, QStringLiteral("Datei nicht gefunden")},
        {"unknown name", QByteArray("Silver "), QStringLiteral("Stil 'Silver ' nicht gefunden")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the rounds independent of their order, as each one ends with a valid "Silver" in
        // the file.
        QFile::remove(AppDir + QStringLiteral("Styledat.txt"));
        boxes->shown.clear();
        // Without this the second round would begin with the "Silver" chosen at the end of the
        // first, and the check for the unchanged look would fail.
        StyleManager::SetStyle(QStringLiteral("Emerald Light Slate"));  // as the program entry does
        putFile(QStringLiteral("Quillon-Hilfe.chm"), "ITSF");
        // Written here and not through startWith(), which would create the file in the missing
        // case too.
        if (c.file)
            putFile(QStringLiteral("Styledat.txt"), *c.file);
        startProgram();

        const auto errors = boxes->texts(Kind::Error);
        // Stops the test before errors[0] and errors[1] are read from a shorter list.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_TRUE(errors[0].contains(c.error)) << errors[0].toStdString();
        EXPECT_EQ(errors[1], errors[0]);
        EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Emerald Light Slate"));
        EXPECT_EQ(listEntries(), kAllNames);
        EXPECT_EQ(Farbe->panel1()->text(), QString());

        // "Style aktivieren" without a selection tries the name it has and fails again; the
        // chooser stays open.
        Farbe->show();
        // Run through runHandler() because the failure is expected to arrive as a recorded error
        // box.
        runHandler([] { Farbe->Style_ButtonClick(); });
        ASSERT_EQ(boxes->texts(Kind::Error).size(), 3u);
        EXPECT_TRUE(boxes->texts(Kind::Error)[2].startsWith(QStringLiteral("Stil '")));
        EXPECT_TRUE(Farbe->isVisible());
        // A failed activation must not write. For the missing file the comparison is with empty
        // bytes.
        EXPECT_EQ(fileBytes(QStringLiteral("Styledat.txt")), c.file.value_or(QByteArray()));

        // A look chosen from the list mends the file.
        select(QStringLiteral("Silver"));
        runHandler([] { Farbe->Style_ButtonClick(); });
        EXPECT_EQ(boxes->texts(Kind::Error).size(), 3u);
        EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Silver"));
        EXPECT_EQ(fileBytes(QStringLiteral("Styledat.txt")), QByteArray("Silver"));
        destroyWindows();
    }
}

TEST_F(Styles, AStyleFileOfOneHugeLineIsReadOnlyAsFarAsANameCanGoAndShownShort) {
    // 10 MB without a line end, then a name on the second line that must not be reached.
    QByteArray file(10 * 1024 * 1024, 'x');
    file += "\r\nSilver";
    // The limits differ: 256 characters are kept in ActiveStyleName, and the message shows 64 of
    // them followed by an ellipsis.
    startWith(file);

    const auto errors = boxes->texts(Kind::Error);
    ASSERT_EQ(errors.size(), 2u);
    for (const QString& error : errors)
        EXPECT_EQ(error, QStringLiteral("Stil '") + QString(64, QLatin1Char('x')) + QStringLiteral("…' nicht gefunden"));
    // What was read of the file: no more than a name could ever need.
    EXPECT_EQ(ActiveStyleName, QString(256, QLatin1Char('x')));
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Emerald Light Slate"));
    EXPECT_EQ(listEntries(), kAllNames);
    // Reading only the beginning must not shorten or rewrite the file on disk.
    EXPECT_EQ(fileBytes(QStringLiteral("Styledat.txt")), file);
}

TEST_F(Styles, UnknownNamesUpToSixtyFourCharactersAreShownWhole) {
    struct Case {
        QString name;
        QString shown;
    };
    // The limit counts UTF-16 units. In the last case the emoji takes units 64 and 65, so a cut
    // after 64 would split its surrogate pair; the message therefore stops after 63 letters.
    const Case cases[] = {
        {QString(64, QLatin1Char('a')), QString(64, QLatin1Char('a'))},
        {QString(65, QLatin1Char('a')), QString(64, QLatin1Char('a')) + QChar(u'…')},
        // A character outside the BMP at the cut is left out whole, not halved.
        {QString(63, QLatin1Char('a')) + QStringLiteral("\U0001F600b"), QString(63, QLatin1Char('a')) + QChar(u'…')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        try {
            StyleManager::SetStyle(c.name);
            // Reached only when SetStyle() returns normally; without it a name accepted by mistake
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Stil '") + c.shown + QStringLiteral("' nicht gefunden"));
        }
    }
}

TEST_F(Styles, EditorMemoAndButtonBarFollowAStyleChange) {
    startWith("Emerald Light Slate");
    Form2->show();
    // The viewport is the part of the editor that paints the text background, so its pixels are
    // the ones to read.
    QWidget* memo = Form2->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->viewport();
    QWidget* bar = Form2->findChild<QWidget*>(QStringLiteral("Panel1"));
    // Corners away from the text and the buttons.
    const auto memoColour = [memo] { return memo->grab().toImage().pixelColor(memo->width() - 4, memo->height() - 4); };
    const auto barColour = [bar] { return bar->grab().toImage().pixelColor(4, 4); };
    EXPECT_EQ(memoColour(), qApp->palette().color(QPalette::Button));
    EXPECT_EQ(barColour(), qApp->palette().color(QPalette::Light));

    for (const char* name : {"Onyx Blue", "Ruby Graphite", "Windows"}) {
        SCOPED_TRACE(name);
        // Taken before the switch, so that the ASSERT_NE below can rule out a memo that passes by
        // keeping its old colour.
        const QColor memoBefore = memoColour();
        select(QString::fromLatin1(name));
        emit Farbe->listBox1()->itemDoubleClicked(Farbe->listBox1()->selectedItems().front());
        QApplication::processEvents();
        const QPalette now = qApp->palette();
        ASSERT_NE(now.color(QPalette::Button), memoBefore);  // the looks differ there
        EXPECT_EQ(memoColour(), now.color(QPalette::Button));
        EXPECT_EQ(barColour(), now.color(QPalette::Light));
    }
    // The looks all derive a white Light from their light buttons; any other palette shows
    // that the bar takes its colour from the look in force.
    QPalette other = qApp->palette();
    other.setColor(QPalette::Light, QColor(0x12, 0x34, 0x56));
    // Goes past the StyleManager, so the bar has to follow the application's palette itself.
    QApplication::setPalette(other);
    QApplication::processEvents();
    EXPECT_EQ(barColour(), QColor(0x12, 0x34, 0x56));
}

TEST_F(Styles, ActivateAppliesStoresAndClosesButThePanelKeepsTheStartName) {
    startWith("Silver");
    Farbe->show();
    select(QStringLiteral("Onyx Blue"));
    // Selecting already changes ActiveStyleName, while ActiveStyle() waits for the activation. The
    // two differ until then.
    EXPECT_EQ(ActiveStyleName, QStringLiteral("Onyx Blue"));
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Silver"));  // selecting alone applies nothing

    Farbe->Style_ButtonClick();
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Onyx Blue"));
    EXPECT_EQ(fileBytes(QStringLiteral("Styledat.txt")), QByteArray("Onyx Blue"));
    EXPECT_FALSE(Farbe->isVisible());
    // The panel is filled at the start and not refreshed, so it still names "Silver" after "Onyx
    // Blue" is in force.
    EXPECT_EQ(Farbe->panel1()->text(), QStringLiteral("Aktiver Style > Silver"));
}

TEST_F(Styles, ActivateWithoutSelectionStoresTheNameAsItWasRead) {
    startWith("silver");
    Farbe->show();
    // The list's cursor alone (as it gets with the focus) selects nothing.
    Farbe->listBox1()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    Farbe->Style_ButtonClick();
    // With nothing selected the name from the start is stored again, in the file's own spelling
    // and not the official one.
    EXPECT_EQ(fileBytes(QStringLiteral("Styledat.txt")), QByteArray("silver"));
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Silver"));
}

TEST_F(Styles, BeendenKeepsLookAndFileButRemembersTheSelection) {
    startWith("Silver");
    Farbe->show();
    select(QStringLiteral("Onyx Blue"));
    Farbe->Button22Click();
    EXPECT_FALSE(Farbe->isVisible());
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Silver"));
    EXPECT_EQ(fileBytes(QStringLiteral("Styledat.txt")), QByteArray("Silver"));
    // Closing this way does not take the selection back, so the remembered name and the look in
    // force stay different.
    EXPECT_EQ(ActiveStyleName, QStringLiteral("Onyx Blue"));
}

// Shows the order inside the handler: the look is applied first, then the file is written, and the
// window closes only after that succeeded.
TEST_F(Styles, WriteFailureKeepsTheNewLookReportsTheFileAndLeavesTheChooserOpen) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"folder gone", [this] { AppDir = folder.path() + QStringLiteral("/weg/"); }},
        {"write-protected file",
         [] { QFile::setPermissions(AppDir + QStringLiteral("Styledat.txt"), QFile::ReadOwner | QFile::ReadGroup); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case points AppDir at a folder that does not exist, so each round sets it back
        // before the start writes and reads its files.
        AppDir = folder.path() + QLatin1Char('/');
        QFile::remove(AppDir + QStringLiteral("Styledat.txt"));
        boxes->shown.clear();
        startWith("Silver");
        Farbe->show();
        select(QStringLiteral("Ruby Graphite"));
        // Spoiled only after the start and the selection, so that reading works and storing is the
        // one step that fails.
        c.spoil();
        runHandler([] { Farbe->Style_ButtonClick(); });

        EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Ruby Graphite"));
        const auto errors = boxes->texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1u);
        // Uses AppDir as it is now: in the first case the message has to name the path below
        // "/weg/".
        EXPECT_TRUE(errors[0].contains(AppDir + QStringLiteral("Styledat.txt"))) << errors[0].toStdString();
        EXPECT_TRUE(Farbe->isVisible());
        // Opened through folder.path(), because AppDir may point elsewhere by now. The old name
        // must survive the failed write whole.
        QFile stored(folder.path() + QStringLiteral("/Styledat.txt"));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), QByteArray("Silver"));
        destroyWindows();
    }
}

TEST_F(Styles, StyleManagerKnowsTheElevenNamesWithoutRegardToCase) {
    QStringList sorted = StyleManager::StyleNames();
    // StyleNames() itself is not sorted: "Windows" leads it, and only after sort() does it match
    // kAllNames.
    EXPECT_EQ(sorted.front(), QStringLiteral("Windows"));
    sorted.sort();
    EXPECT_EQ(sorted, kAllNames);

    StyleManager::SetStyle(QStringLiteral("ONYX BLUE"));
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Onyx Blue"));
    StyleManager::SetStyle(QStringLiteral("windows"));
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Windows"));
    EXPECT_EQ(qApp->styleSheet(), QString());
    try {
        // The beginning of a name is not enough: "Onyx" does not find "Onyx Blue", and the look
        // set before stays.
        StyleManager::SetStyle(QStringLiteral("Onyx"));
        ADD_FAILURE() << "no error for an unknown name";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Stil 'Onyx' nicht gefunden");
    }
    EXPECT_EQ(StyleManager::ActiveStyle(), QStringLiteral("Windows"));
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    // Turns an sRGB channel from 0 to 1 into linear light: 0x80 is about 0.502 and gives about
    // 0.216.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white gives 1 and black 0. Maroon, with red alone at 0x80, gives
    // 0.2126 * 0.216, about 0.046.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The ratio
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(StyleFiles, EveryTextIsReadableOnItsBackground) {
    using R = QPalette::ColorRole;
    // Text role first, background role second. The limit of 4.5 below is WCAG's AA level for text
    // of normal size.
    const std::pair<R, R> pairs[] = {
        {R::WindowText, R::Window},      {R::Text, R::Base},         {R::Text, R::AlternateBase},
        {R::PlaceholderText, R::Base},   {R::ButtonText, R::Button}, {R::HighlightedText, R::Highlight},
        {R::ToolTipText, R::ToolTipBase}, {R::Link, R::Base},        {R::LinkVisited, R::Base},
        // Fusion draws menu bar entries in the button text colour on the window.
        {R::ButtonText, R::Window},
        // The sheets draw text in BrightText on Dark and Shadow (dark buttons, status bars).
        {R::BrightText, R::Dark},        {R::BrightText, R::Shadow},
    };
    const QColor maroon(0x80, 0x00, 0x00);  // the main window's "Quillon"
    // Ten and not eleven, as "Windows" has no definition. The count also keeps the loop from
    // passing over an empty collection.
    ASSERT_EQ(builtInStyles().size(), 10u);
    for (const StyleDefinition& style : builtInStyles()) {
        SCOPED_TRACE(style.name.toStdString());
        for (const auto& [text, background] : pairs) {
            EXPECT_GE(contrast(style.palette.color(text), style.palette.color(background)), 4.5)
                << QMetaEnum::fromType<R>().valueToKey(text);
        }
        // This colour is not a palette role, so the window has to suit it: 4.5 * 0.096 - 0.05 asks
        // for a window luminance of at least about 0.38.
        EXPECT_GE(contrast(maroon, style.palette.color(R::Window)), 4.5);
    }
}

// The pattern wants a line start, brace, semicolon or space before the property, so "border-color"
// is not taken for "color" and borders may keep fixed colours.
TEST(StyleFiles, SheetsColourTextAndBackgroundsOnlyFromThePalette) {
    // So that the contrast checked above is the contrast on the screen.
    const QRegularExpression declaration(
        QStringLiteral(R"((?:^|[{;\s])((?:selection-|alternate-)?(?:background(?:-color)?|color))\s*:\s*([^;}]*))"));
    // Anchored at both ends, so the whole value has to be one of these: "palette(button-text)"
    // passes, "#ffffff" or a gradient does not.
    const QRegularExpression allowed(QStringLiteral(R"(^(palette\([a-z-]+\)|transparent|none)$)"));
    for (const StyleDefinition& style : builtInStyles()) {
        SCOPED_TRACE(style.name.toStdString());
        EXPECT_FALSE(style.styleSheet.isEmpty());
        for (auto it = declaration.globalMatch(style.styleSheet); it.hasNext();) {
            const auto match = it.next();
            EXPECT_TRUE(allowed.match(match.captured(2).trimmed()).hasMatch()) << match.captured(0).toStdString();
        }
    }
}

TEST(StyleFiles, MalformedFilesAreRefusedWithTheirName) {
    // The smallest file these tests expect to be accepted. Parsing it first shows that the broken
    // ones below fail for their own fault and not for something they share with it.
    const QByteArray complete =
        "[Style]\nName=X\n[Palette]\nWindow=#ffffff\nWindowText=#000000\nBase=#ffffff\nText=#000000\n"
        "Button=#eeeeee\nButtonText=#000000\n[Sheet]\nQPushButton { border: 1px solid #888888; }\n";
    const StyleDefinition parsed = parseStyleFile(complete, QStringLiteral("x.style"));
    EXPECT_EQ(parsed.name, QStringLiteral("X"));
    EXPECT_EQ(parsed.palette.color(QPalette::Button), QColor(0xee, 0xee, 0xee));
    // The line end after the last rule is not part of the sheet.
    EXPECT_EQ(parsed.styleSheet, QStringLiteral("QPushButton { border: 1px solid #888888; }"));

    // Each content is paired with a word the message must contain: the offending line, value or
    // key, or the name of the entry that is absent.
    const std::pair<QByteArray, QByteArray> broken[] = {
        {"Name=X\n", "Name=X"},                 // outside a section
        {"[Style]\nName=X\n[Palette]\nWindow=white\n", "white"},
        {"[Style]\nName=X\n[Palette]\nWindowColour=#ffffff\n", "WindowColour"},
        {"[Style]\nName=X\n[Palette]\nWindow=#ffffff\n", "Button"},  // a role the look needs is missing
        {"[Palette]\nWindow=#ffffff\n", "Name"},
    };
    for (const auto& [content, named] : broken) {
        SCOPED_TRACE(content.toStdString());
        try {
            parseStyleFile(content, QStringLiteral("x.style"));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // The message must name the file as well as the fault, since a reader with ten style
            // files could not place it otherwise.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("x.style"))) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(named))) << e.what();
        }
    }
}

}  // namespace
}  // namespace quillon
