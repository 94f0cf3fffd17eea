#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QWindow>

#include "program_fixture.h"
#include "shell/unit1.h"
#include "windows/unit2.h"

namespace quillon {
namespace {

class WindowOwner : public ProgramTest {
protected:
    void SetUp() override {
        putStartFiles();
        startProgram();
        Form1->show();
    }

    static const QWindow* ownerAfterShowing(QWidget& window) {
        window.show();
        const QWindow* owner = window.windowHandle()->transientParent();
        window.hide();
        return owner;
    }
};

// Which windows the program's rule gives to the main window, and which it leaves alone.
TEST_F(WindowOwner, WindowsWithoutAnOwnerOfTheirOwnBelongToTheMainWindow) {
    QWidget dialog(nullptr, Qt::Dialog);
    EXPECT_EQ(ownerAfterShowing(dialog), Form1->windowHandle());

    Form1->hide();  // parked: the window still belongs to it, as a form does on Windows
    QWidget parkedDialog(nullptr, Qt::Dialog);
    EXPECT_EQ(ownerAfterShowing(parkedDialog), Form1->windowHandle());
    Form1->show();

    Form2->show();
    QDialog askedByTheEditor(Form2);
    EXPECT_EQ(ownerAfterShowing(askedByTheEditor), Form2->windowHandle());

    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    EXPECT_EQ(ownerAfterShowing(onTop), nullptr);

    QMenu menu;
    EXPECT_EQ(ownerAfterShowing(menu), nullptr);

    EXPECT_EQ(ownerAfterShowing(*Form1), nullptr);
}

// Counts the times a window is shown.
class ShowCounter : public QObject {
public:
    int shown = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        shown += event->type() == QEvent::Show;
        return false;
    }
};

// The window manager settles an owner when it maps the window: one shown while the main window
// was parked is shown once more when the main window comes back, and only then.
TEST_F(WindowOwner, AWindowShownWhileTheMainWindowWasParkedIsShownAgainWhenItComesBack) {
    QWidget whileParked(nullptr, Qt::Dialog);
    QWidget whileShown(nullptr, Qt::Dialog);
    ShowCounter parkedShows;
    ShowCounter shownShows;
    whileParked.installEventFilter(&parkedShows);
    whileShown.installEventFilter(&shownShows);

    whileShown.show();
    Form1->hide();
    whileParked.show();
    Form1->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(parkedShows.shown, 2);
    EXPECT_TRUE(whileParked.isVisible());
    EXPECT_EQ(whileParked.windowHandle()->transientParent(), Form1->windowHandle());
    EXPECT_EQ(shownShows.shown, 1);

    Form1->hide();
    Form1->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(parkedShows.shown, 2);
}

}  // namespace
}  // namespace quillon
