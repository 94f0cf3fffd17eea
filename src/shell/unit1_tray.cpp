#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QSessionManager>
#include <QTimer>

#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "toolkit/program_values.h"
#include "toolkit/window_setup.h"
#include "ui_unit1.h"
#include "windows/unit2.h"

namespace quillon {

namespace {
constexpr quint32 kTrayIconId = 1;
constexpr quint32 kNotifyIconDataSize = 956;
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
    QuitRequested = 1;
    close();
}

void TForm1::Hauptprogrammstarten1Click() {
    showInFront(this);
}

void TForm1::AddTrayIcon() {
    NotifyIconData data;
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = this;
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE + NIF_ICON + NIF_TIP;
    data.uCallbackMessage = WM_TASKBAREVENT;
    data.hIcon = QIcon(ui->Image2->pixmap());
    data.szTip = QStringLiteral("Textdateien");
    desktop().Shell_NotifyIconW(NIM_ADD, data);
}

void TForm1::RemoveTrayIcon() {
    NotifyIconData data;
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = this;
    data.uID = kTrayIconId;
    desktop().Shell_NotifyIconW(NIM_DELETE, data);
}

void TForm1::WMTASKBAREVENT(quintptr, quintptr lParam) {
    switch (lParam & 0xFFFF) {
    case WM_LBUTTONDBLCLK:
        showInFront(Form2);
        break;
    case WM_RBUTTONDOWN:
        ui->PopupMenu1->popup(desktop().GetCursorPos());
        break;
    default:
        break;
    }
}

}  // namespace quillon
