/*
 * Routes the entries of the menu bar and the tray menu to the main window's handlers, most of
 * which bring another window forward. The constructor calls connectMenus once, after the tray and
 * quit entries got their connections elsewhere. The handlers use the other windows without a null
 * check, relying on main to show this window only after createWindows.
 */
#include <QMenu>
#include <QMenuBar>

#include "shell/access_keys.h"
#include "shell/unit1.h"
#include "toolkit/window_setup.h"
#include "ui_unit1.h"
#include "windows/farben.h"
#include "windows/programme.h"
#include "windows/unit2.h"
#include "windows/unit3.h"
#include "windows/unit3_options.h"

namespace quillon {

void TForm1::connectMenus() {
    connect(ui->extebearbeiten2, &QAction::triggered, this, &TForm1::extebearbeiten2Click);
    connect(ui->exteanzeigen2, &QAction::triggered, this, &TForm1::exteanzeigen2Click);
    connect(ui->Einstellungen1, &QAction::triggered, this, &TForm1::Einstellungen1Click);
    connect(ui->Farben1, &QAction::triggered, this, &TForm1::Farben1Click);
    connect(ui->WeitereProgramme2, &QAction::triggered, this, &TForm1::WeitereProgramme2Click);
    connect(ui->Autor1, &QAction::triggered, this, &TForm1::Autor1Click);
    connect(ui->AufUpdateberprfen1, &QAction::triggered, this, &TForm1::AufUpdateberprfen1Click);
    connect(ui->Schnellstart1, &QAction::triggered, this, &TForm1::Schnellstart1Click);
    connect(ui->Hilfe2, &QAction::triggered, this, &TForm1::Hilfe2Click);
    connect(ui->WeitereProgramme3, &QAction::triggered, this, &TForm1::WeitereProgramme3Click);
    connect(ui->Merkzettelanzeigen1, &QAction::triggered, this, &TForm1::Merkzettelanzeigen1Click);
    connect(ui->exterstellen1, &QAction::triggered, this, &TForm1::exterstellen1Click);
    connect(ui->WeitereProgramme1, &QAction::triggered, this, &TForm1::WeitereProgramme1Click);
    connect(ui->AufUpdatesprfen1, &QAction::triggered, this, &TForm1::AufUpdatesprfen1Click);

    // Two separate calls make two separate levels, so a letter taken in the menu bar is still free
    // in the tray menu.
    assignAccessKeys(ui->MainMenu1->actions());
    assignAccessKeys(ui->PopupMenu1->actions());
}

void TForm1::extebearbeiten2Click() {
    Form2->startNewText();
    Form2->setSpeichernEnabled(false);
    showInFront(Form2);
}

// Unlike extebearbeiten2Click, this leaves the editor's text and its save button as they were.
void TForm1::exterstellen1Click() {
    showInFront(Form2);
}

void TForm1::Einstellungen1Click() {
    // A settings file that cannot be read was named at start, and "Speichern" names it again.
    opt_lesen();
    // Must follow opt_lesen, so that the controls show the options just read; exec then returns
    // only once the dialog is closed.
    Form3->loadControlsFromOptions();
    Form3->exec();
}

void TForm1::Farben1Click() {
    showInFront(Farbe);
}

void TForm1::WeitereProgramme1Click() {
    showInFront(Programm);
}

void TForm1::WeitereProgramme2Click() {
    WeitereProgramme1Click();
}

void TForm1::WeitereProgramme3Click() {
    WeitereProgramme1Click();
}

// Both update entries end in one handler, so a change there reaches both.
void TForm1::AufUpdatesprfen1Click() {
    AufUpdateberprfen1Click();
}

}  // namespace quillon
