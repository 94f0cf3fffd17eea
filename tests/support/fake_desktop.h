#pragma once

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "desktop/atom_table.h"
#include "desktop/desktop.h"
#include "desktop/key_code_typing.h"

namespace quillon {

// A desktop for tests: records every call and lets the test play the user and the other
// programs (window in front, titles, keyboard layout, hotkey presses). It types through the
// key-code helper, as X11 and Windows do, and records the key events.
class FakeDesktop : public Desktop, public Hotkeys, public TargetWindows, public KeyboardOutput,
                    public KeyCodeKeyboard, public Launcher {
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
    std::vector<std::size_t> characterEnds;  // the number of keyEvents at each endCharacter
    std::vector<QString> startedFiles;  // programs started and pages opened

    // The desktop as the test sets it up.
    WindowHandle foreground = 0;
    std::map<WindowHandle, QString> titles;
    std::set<WindowHandle> closedWindows;  // every other non-zero handle exists
    bool activationRefused = false;        // the window manager ignores bringToFront
    // A desktop like Wayland's: bringToFront cannot raise, the focus goes back to the window in
    // front before ours only once focusHolder (the window that took the focus) is hidden.
    bool focusReturnsByItself = false;
    QWidget* focusHolder = nullptr;
    // How presses arrive where registering is not all it takes; empty: registering is.
    QString hotkeyWay;
    // Characters the desktop says before typing that it cannot type (like the portal's keyboard
    // for characters on no key of the layout); empty: it types every character.
    std::u32string untypable;
    // A desktop whose typing takes a while: called before each character of a text with the
    // number typed so far, while the test plays the user (presses the hotkey again, brings
    // another window to the front). Unset: a desktop that types a text in one burst, which
    // nothing can stop.
    std::function<void(std::size_t typed)> whileTyping;
    // The layout: low byte key, high byte shift bits; a missing character is on no key.
    std::map<char16_t, qint16> layout;
    std::set<std::pair<quint32, quint32>> heldByOtherPrograms;  // (modifiers, key)
    int startProgramResult = 42;
    // Starts programs for real (QtLauncher) instead of answering startProgramResult.
    bool startProgramsForReal = false;

    // Fills `layout` like a US keyboard for printable ASCII, CR and tab.
    void useUsLayout();
    // The user presses a combination: the owner of its registration gets WMHotKey(id).
    // False when no registration holds it.
    bool pressHotKey(quint32 modifiers, quint32 key);

    Hotkeys& hotkeys() override { return *this; }
    TargetWindows& windows() override { return *this; }
    KeyboardOutput& keyboard() override { return *this; }
    Launcher& launcher() override { return *this; }

    quint16 hotKeyId(const QString& name) override;
    bool registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) override;
    QString wayInForce() override { return hotkeyWay; }

    std::optional<WindowHandle> windowInFront() override;
    std::optional<QString> titleOf(WindowHandle window) override;
    bool bringToFront(WindowHandle window) override;
    std::optional<bool> stillExists(WindowHandle window) override;
    WindowHandle handleOf(QWidget* window) override;
    bool givesFocusBack() override { return focusReturnsByItself; }

    void typeText(const QString& text) override;
    std::u32string untypableCharacters(const QString& text) override;
    bool stopTyping() override;

    std::optional<KeyStroke> keyFor(char16_t c) override;
    void sendKey(quint8 virtualKey, bool up) override;
    void beginTyping(const QString& text) override;
    void endTyping() override;
    void typeCharacterWithoutKey(char32_t c) override;
    void endCharacter() override;
    TypingHalt mayGoOn(char32_t next) override;

    int startProgram(const QString& program, const QString& folder) override;
    bool openWebPage(const QUrl& address) override;

private:
    AtomTable atoms_;
    std::u32string typing_;  // the characters of the text being typed
    std::size_t endsBefore_ = 0;  // characterEnds before it
    WindowHandle typingInto_ = 0;  // the window in front when the text began
    bool stopAsked_ = false;
};

}  // namespace quillon
