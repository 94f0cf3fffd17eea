#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QSessionManager>
#include <QTimer>

#include "desktop/tray_kind.h"
#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "toolkit/program_values.h"
#include "toolkit/window_setup.h"
#include "ui_unit1.h"
#include "windows/unit2.h"

namespace quillon {

namespace {
Q_LOGGING_CATEGORY(lcMainWindow, "quillon.shell.main")
const QString kTrayIconName = QStringLiteral("TrayIcon1");
}  // namespace

void TForm1::connectTrayHandlers() {
    connect(timer(), &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(ui->InderTaskleisteablegen1, &QAction::triggered, this, &TForm1::InderTaskleisteablegen1Click);
    connect(ui->Hauptprogrammstarten1, &QAction::triggered, this, &TForm1::Hauptprogrammstarten1Click);
    connect(ui->Beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);
    connect(ui->Beenden2, &QAction::triggered, this, &TForm1::Beenden2Click);
    // Log-off and shut-down ask the main window like a close. A refusal needs an interaction
    // with the session manager, which Qt requests itself when the answer is cancel.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!QueryEndSession())
            manager.cancel();
    });
}

void TForm1::InderTaskleisteablegen1Click() {
    ++TrayRequestCount;
}

void TForm1::Timer1Timer() {
    if (TrayRequestCount == 1) {
        hide();
        timer()->stop();
        AddTrayIcon();
    }
    TrayRequestCount = 0;
}

void TForm1::FormCloseQuery(bool& CanClose) {
    ++TrayRequestCount;
    if (QuitRequested == 1) {
        CanClose = true;
        return;
    }
    CanClose = false;
    hide();
    timer()->stop();
    AddTrayIcon();
}

void TForm1::FormClose() {
    RemoveTrayIcon();
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool CanClose = true;
    FormCloseQuery(CanClose);
    if (!CanClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    terminateApplication();
}

bool TForm1::QueryEndSession() {
    bool CanClose = true;
    FormCloseQuery(CanClose);
    return CanClose;
}

void TForm1::Beenden1Click() {
    QuitRequested = 1;
    close();
}

void TForm1::Beenden2Click() {
    Beenden1Click();
}

void TForm1::Hauptprogrammstarten1Click() {
    showInFront(this);
    // The timer stopped when the window parked; without it "In die Taskleiste ablegen" would
    // count requests that no tick ever answers. The count left by the close that parked the
    // window is no request: the first tick would park the window again at once.
    TrayRequestCount = 0;
    timer()->start();
}

void TForm1::StartedAgain() {
    if (isVisible())
        showInFront(this);
    else
        Hauptprogrammstarten1Click();
    // Qt's request alone is what a window manager may take for a program stealing the focus.
    TargetWindows& windows = desktop().windows();
    if (!windows.bringToFront(windows.handleOf(this)))
        qCInfo(lcMainWindow) << "the desktop did not bring the main window to the front on request";
}

// Qt's tray icon speaks to whichever notification area the desktop runs. There is one icon: adding
// it again keeps it. It belongs to the main window and goes with it.
void TForm1::AddTrayIcon() {
    if (findChild<QSystemTrayIcon*>(kTrayIconName, Qt::FindDirectChildrenOnly))
        return;
    auto* icon = new QSystemTrayIcon(QIcon(ui->Image2->pixmap()), this);
    icon->setObjectName(kTrayIconName);
    icon->setToolTip(QStringLiteral("Textdateien"));
    connect(icon, &QSystemTrayIcon::activated, this, &TForm1::WMTASKBAREVENT);
    icon->show();
}

void TForm1::RemoveTrayIcon() {
    delete findChild<QSystemTrayIcon*>(kTrayIconName, Qt::FindDirectChildrenOnly);
}

void TForm1::WMTASKBAREVENT(QSystemTrayIcon::ActivationReason reason) {
    switch (meantTrayAction(reason, sessionTrayKind())) {
    case QSystemTrayIcon::DoubleClick:
        showInFront(Form2);
        break;
    case QSystemTrayIcon::Context:
        ui->PopupMenu1->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

}  // namespace quillon
