#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "hotkey/file_list_box.h"
#include "hotkey/unit4.h"
#include "program_fixture.h"
#include "toolkit/help_context.h"
#include "toolkit/help_window.h"
#include "toolkit/style_manager.h"
#include "toolkit/program_values.h"
#include "toolkit/window_setup.h"
#include "shell/unit1.h"
#include "windows/farben.h"
#include "windows/hot_key_edit.h"
#include "windows/programme.h"
#include "windows/unit2.h"
#include "windows/unit3.h"

namespace quillon {
namespace {

// One text that needs more room than its widget gives it.
struct Cut {
    QString where;
    QString text;
    QSize needed;
    QSize room;
};

std::ostream& operator<<(std::ostream& out, const Cut& cut) {
    return out << cut.where.toStdString() << " \"" << cut.text.toStdString() << "\": needs " << cut.needed.width()
               << "x" << cut.needed.height() << ", has " << cut.room.width() << "x" << cut.room.height();
}

QString withoutAccessKeys(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

QString nameOf(const QWidget* widget) {
    return widget->window()->objectName() + QLatin1Char('/') + widget->objectName() + QLatin1Char(' ') +
           QString::fromLatin1(widget->metaObject()->className());
}

// Every text the walk has measured, so that a test can tell that it reached them.
QStringList& measured() {
    static QStringList texts;
    return texts;
}

// A one-line text in the given room: as wide as its advance, as high as its font's lines.
void checkLine(std::vector<Cut>& cuts, const QString& where, const QString& text, const QFontMetrics& metrics,
               const QSize& room) {
    measured() << text;
    const QSize needed(metrics.horizontalAdvance(text), metrics.height());
    if (needed.width() > room.width() || needed.height() > room.height())
        cuts.push_back({where, text, needed, room});
}

// The room a button draws its text in, as the style in force computes it.
QRect buttonTextRoom(const QAbstractButton* button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
    }
    return button->style()->subElementRect(contents, &option, button);
}

void checkLabel(std::vector<Cut>& cuts, const QLabel* label) {
    if (label->text().isEmpty())
        return;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    const QString text = label->text();
    if (!label->wordWrap()) {
        checkLine(cuts, nameOf(label), text, label->fontMetrics(), room.size());
        return;
    }
    measured() << text;
    const QSize needed = label->fontMetrics().boundingRect(room, Qt::TextWordWrap | label->alignment(), text).size();
    if (needed.width() > room.width() || needed.height() > room.height())
        cuts.push_back({nameOf(label), text, needed, room.size()});
}

void checkMenu(std::vector<Cut>& cuts, QMenu* menu) {
    menu->ensurePolished();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString where = QStringLiteral("menu %1").arg(withoutAccessKeys(menu->title()));
        checkLine(cuts, where, withoutAccessKeys(action->text()), QFontMetrics(menu->font()),
                  menu->actionGeometry(action).size());
    }
}

// Every text of a shown window against the room it has.
std::vector<Cut> cutTexts(QWidget* window) {
    std::vector<Cut> cuts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            checkLabel(cuts, label);
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            checkLine(cuts, nameOf(box), withoutAccessKeys(box->text()), box->fontMetrics(),
                      buttonTextRoom(box, QStyle::SE_CheckBoxContents).size());
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            checkLine(cuts, nameOf(button), withoutAccessKeys(button->text()), button->fontMetrics(),
                      buttonTextRoom(button, QStyle::SE_PushButtonContents).size());
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            // Entries as high as the list's lines, so that no descender is cut.
            for (int row = 0; row < list->count(); ++row)
                checkLine(cuts, nameOf(list), QString(), list->fontMetrics(),
                          QSize(0, list->visualItemRect(list->item(row)).height()));
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            for (QAction* action : bar->actions()) {
                checkLine(cuts, nameOf(bar), withoutAccessKeys(action->text()), bar->fontMetrics(),
                          bar->actionGeometry(action).size());
            }
        }
    }
    // The menus, the tray menu among them, are windows of their own that belong to this one.
    for (QMenu* menu : window->findChildren<QMenu*>())
        checkMenu(cuts, menu);
    return cuts;
}

class TextFit : public ProgramTest {
protected:
    // The program with something in every text: a snippet in the list, a registered hotkey in
    // the settings window and the help window open.
    std::vector<QWidget*> startWithEveryWindow() {
        putStartFiles();
        putBuiltHelpFile();
        QDir(AppDir).mkdir(QStringLiteral("Mustertexte"));
        putFile(QStringLiteral("Mustertexte/Gruss mit langem Namen, jpqy.txt"), "Hallo\r\n");
        startProgram();
        // The longest key name: Ctrl + Nach-rechts.
        Form3->findChild<HotKeyEdit*>(QStringLiteral("HotKey1"))->setValue(0x4027);
        Form3->Button3Click();
        showHelpContext(Form3, 200);
        return {Form1, Form2, Form4, Programm, Form3, Farbe, helpWindow()};
    }
};

TEST_F(TextFit, EveryTextOfEveryWindowIsWholeInEveryLook) {
    const std::vector<QWidget*> windows = startWithEveryWindow();
    for (QWidget* window : windows) {
        ASSERT_NE(window, nullptr);
        window->show();
        Form4->FileListBox1()->Update();
    }
    measured().clear();
    for (const QString& look : StyleManager::StyleNames()) {
        SCOPED_TRACE(look.toStdString());
        StyleManager::SetStyle(look);
        QApplication::processEvents();
        for (QWidget* window : windows) {
            for (const Cut& cut : cutTexts(window))
                ADD_FAILURE() << cut;
        }
    }
    // The walk reached every kind of text: buttons, check box, labels, menu bar, its menus, the
    // tray menu, the status line and the help window.
    for (const char* text : {"Speichern", "Style aktivieren", "Nach dem Autostart Programm automatisch in die Taskleite ablegen.",
                             "Nach dem Erstellen eines neuen Hotkey, dass Programm bitte neu starten. ", "Aktiver Style > Emerald Light Slate",
                             "In die Taskleiste ablegen", "Texte bearbeiten/ändern", "Text erstellen/bearbeiten", "Vorwärts",
                             "Sie können jedes Programm unverbindlich, ausführlich und intensiv testen. "})
        EXPECT_TRUE(measured().contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(measured().contains(Form1->statusText()->text()));
}

TEST_F(TextFit, TheSettingsWindowsLongTextsKeepTheirPlacesInsideTheWindow) {
    startWithEveryWindow();
    Form3->show();
    QApplication::processEvents();
    for (const auto& [name, place] : {std::pair{"CheckBox1", QPoint(24, 16)}, std::pair{"Label2", QPoint(10, 104)}}) {
        SCOPED_TRACE(name);
        const QWidget* text = Form3->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->pos(), place);
        EXPECT_LE(text->geometry().right(), Form3->width() - 1);
    }
    EXPECT_EQ(Form3->size(), QSize(381, 166));
}

// A text placed by the form: unchanged when it fits, wider up to near the parent's edge when
// that is enough, broken into lines below its place when even that is not.
TEST(GrowToText, WidensThenWrapsButNeverLeavesItsParent) {
    QWidget parent;
    parent.resize(200, 100);
    auto* label = new QLabel(&parent);
    const QFontMetrics metrics = label->fontMetrics();
    struct Case {
        const char* what;
        QString text;
        bool widened;
        bool wrapped;
    };
    const QString word = QStringLiteral("Wort ");
    for (const Case& c : {Case{"fits", QStringLiteral("kurz"), false, false},
                          Case{"a little too wide", word.repeated(3).trimmed(), true, false},
                          Case{"far too wide", word.repeated(20).trimmed(), true, true}}) {
        SCOPED_TRACE(c.what);
        label->setWordWrap(false);
        label->setGeometry(20, 10, metrics.horizontalAdvance(word.repeated(2)), metrics.height());
        const QRect before = label->geometry();
        label->setText(c.text);
        growToText(label);
        EXPECT_EQ(label->pos(), before.topLeft());
        EXPECT_EQ(label->width() > before.width(), c.widened);
        EXPECT_LE(label->geometry().right(), parent.width() - 1);
        EXPECT_EQ(label->wordWrap(), c.wrapped);
        EXPECT_EQ(label->height() > before.height(), c.wrapped);
        if (!c.wrapped)
            EXPECT_GE(label->width(), metrics.horizontalAdvance(c.text));
        else
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

TEST_F(TextFit, TheFormsFacesOrTheirStandInsAreTheFontsInUse) {
    startWithEveryWindow();
    // Where the form's own face is missing, the stand-in of its widths is used, not whatever
    // the desktop would put in its place.
    const QStringList faces{QStringLiteral("Tahoma"), QStringLiteral("Microsoft Sans Serif"),
                            QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    for (const char* name : {"Button1", "Button2", "Button3"}) {
        SCOPED_TRACE(name);
        const QWidget* button = Form2->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(faces.contains(QFontInfo(button->font()).family())) << QFontInfo(button->font()).family().toStdString();
        EXPECT_EQ(QFontInfo(button->font()).pixelSize(), 11);
    }
    const QWidget* checkBox = Form3->findChild<QWidget*>(QStringLiteral("CheckBox1"));
    EXPECT_TRUE(faces.contains(QFontInfo(checkBox->font()).family())) << QFontInfo(checkBox->font()).family().toStdString();
}

TEST_F(TextFit, OtherProgramsWindowHoldsNoRoomForOmittedRowsAndKeepsItsTextsWhenResized) {
    startWithEveryWindow();
    Programm->show();
    QApplication::processEvents();
    EXPECT_EQ(Programm->width(), 534);
    // Heading, bar and the two notes above the button bar: far less than the form's 341.
    EXPECT_LT(Programm->height(), 200);
    // The user cannot make it so small that a text is cut.
    Programm->resize(100, 50);
    QApplication::processEvents();
    EXPECT_GE(Programm->width(), Programm->minimumWidth());
    for (const Cut& cut : cutTexts(Programm))
        ADD_FAILURE() << cut;
    Programm->resize(900, 500);
    QApplication::processEvents();
    for (const Cut& cut : cutTexts(Programm))
        ADD_FAILURE() << cut;
}

}  // namespace
}  // namespace quillon
