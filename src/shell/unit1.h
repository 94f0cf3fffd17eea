#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <memory>

#include "desktop/desktop.h"

namespace Ui {
class TForm1;
}
class QCloseEvent;
class QLabel;
class QTimer;

namespace quillon {

// The main window: start-up, caption and status line, tray parking, the menus, and the
// handlers for help, updater and author box.
class TForm1 : public QMainWindow, public HotKeyReceiver {
public:
    TForm1();
    ~TForm1() override;

    // Creation handler; the program entry runs it right after setting Form1.
    void FormCreate();

    // Id of the main window's hotkey registration.
    quint16 FHotKey = 0;
    // The window that was in front at the last accepted hotkey; 0 = none.
    WindowHandle FLastWindowHWND = 0;

    QLabel* statusText() const;
    QTimer* timer() const;

    // Hotkey activation and the picker's openers.
    // A press of a registered hotkey; only the main window's own id opens the picker.
    void WMHotKey(quint16 id) override;
    // "Texte anzeigen" (menu bar): reads the snippet folder again, then shows the picker.
    void exteanzeigen2Click();
    // "Text anzeigen" (tray menu): shows the picker with the list as it was last read.
    void Merkzettelanzeigen1Click();
    // A window's title, at most 254 characters; empty when it has none or cannot be read.
    static QString GetWindowCaption(WindowHandle window);

    // Tray parking and closing.
    void InderTaskleisteablegen1Click();
    void Timer1Timer();
    // Asked before the main window closes; only a "Beenden" lets it close, anything else parks it.
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void Beenden1Click();
    void Beenden2Click();
    void Hauptprogrammstarten1Click();
    // Quillon was started again from its folder and handed over to this one: the user looks for
    // the program, so its main window comes to the front, out of the tray as well.
    void StartedAgain();
    void AddTrayIcon();
    void RemoveTrayIcon();
    // The tray icon's mouse actions: double click opens the editor, right button the tray menu.
    void WMTASKBAREVENT(QSystemTrayIcon::ActivationReason reason);
    // The desktop session is ending: answered like a close request; false refuses the end.
    bool QueryEndSession();

    // Menu commands.
    void extebearbeiten2Click();
    void exterstellen1Click();
    void Einstellungen1Click();
    void Farben1Click();
    void WeitereProgramme1Click();
    void WeitereProgramme2Click();
    void WeitereProgramme3Click();
    void AufUpdatesprfen1Click();

    // Help, updater and author box.
    void Hilfe2Click();
    void Schnellstart1Click();
    void AufUpdateberprfen1Click();
    void Autor1Click();

protected:
    // Every close of the main window goes through the close query (tray parking and closing).
    void closeEvent(QCloseEvent* event) override;

private:
    void connectTrayHandlers();
    void connectMenus();

    std::unique_ptr<Ui::TForm1> ui;
};

extern TForm1* Form1;

// The message for a failed start of the updater: the launcher's result (32 or less) in words.
QString updaterStartErrorText(int result);
// The author box's text: seven lines, each ended by LF.
QString authorBoxText();
// The box at start when another program holds Ctrl plus the stored key: which combination, and
// how to choose another.
QString hotKeyHeldText(quint16 virtualKey);

}  // namespace quillon
