#include <QDialog>
#include <QMenu>
#include <QWindow>
#include <memory>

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

    QDialog askedByTheEditor(Form2);
    EXPECT_EQ(ownerAfterShowing(askedByTheEditor), Form2->windowHandle());

    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    EXPECT_EQ(ownerAfterShowing(onTop), nullptr);

    QMenu menu;
    EXPECT_EQ(ownerAfterShowing(menu), nullptr);

    EXPECT_EQ(ownerAfterShowing(*Form1), nullptr);
}

}  // namespace
}  // namespace quillon
