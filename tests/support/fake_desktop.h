#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "desktop/atom_table.h"
#include "desktop/desktop_services.h"

namespace quillon {

// A desktop for tests: records every call and lets the test play the user and the other
// programs (foreground window, titles, keyboard layout, hotkey presses).
class FakeDesktop : public DesktopServices {
public:
    struct Registration {
        QWidget* window;
        quint16 id;
        quint32 modifiers;
        quint32 key;
        bool succeeded;
    };
    struct KeyEvent {
        quint8 key;
        bool up;
        // A character typed through typeCharacterWithoutKey (key 0); 0 for a key event.
        char32_t character = 0;
        bool operator==(const KeyEvent&) const = default;
    };

    // What the program did, in order.
    std::vector<QString> calls;
    std::vector<Registration> registrations;
    std::vector<KeyEvent> keyEvents;
    std::vector<std::pair<quint32, NotifyIconData>> trayCalls;
    std::vector<QString> startedFiles;

    // The desktop as the test sets it up.
    WindowHandle foreground = 0;
    std::map<WindowHandle, QString> titles;
    std::set<WindowHandle> closedWindows;  // every other non-zero handle exists
    bool activationRefused = false;        // the window manager ignores SetForegroundWindow
    std::map<char16_t, qint16> layout;  // VkKeyScanW results; a missing character gives -1
    std::set<std::pair<quint32, quint32>> heldByOtherPrograms;  // (modifiers, key)
    bool iconic = false;
    QPoint cursor;
    int shellExecuteResult = 42;
    // Starts programs for real (shellExecute) instead of answering shellExecuteResult; web
    // addresses are only recorded either way.
    bool startProgramsForReal = false;

    // Fills `layout` like a US keyboard for printable ASCII, CR and tab.
    void useUsLayout();
    // The user presses a combination: the owner of its registration gets WMHotKey(id).
    // False when no registration holds it.
    bool pressHotKey(quint32 modifiers, quint32 key);
    // Number of tray icons the program has now.
    int trayIconCount() const;

    bool RegisterHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) override;
    quint16 GlobalAddAtomW(const QString& name) override;
    WindowHandle GetForegroundWindow() override;
    bool IsWindow(WindowHandle window) override;
    void SetForegroundWindow(WindowHandle window) override;
    void SetActiveWindow(WindowHandle window) override;
    QString GetWindowTextW(WindowHandle window) override;
    bool IsIconic(QWidget* applicationWindow) override;
    qint16 VkKeyScanW(char16_t c) override;
    void keybd_event(quint8 virtualKey, quint8 scanCode, quint32 flags, quintptr extraInfo) override;
    void beginTyping(const QString& text) override;
    void endTyping() override;
    void typeCharacterWithoutKey(char32_t c) override;
    bool Shell_NotifyIconW(quint32 message, const NotifyIconData& data) override;
    QPoint GetCursorPos() override;
    int ShellExecuteW(QWidget* owner, const QString& verb, const QString& file, const QString& parameters,
                      const QString& directory, int showCommand) override;
    WindowHandle handleOf(QWidget* window) override;

private:
    AtomTable atoms_;
    std::set<quint32> trayIcons_;
};

}  // namespace quillon
