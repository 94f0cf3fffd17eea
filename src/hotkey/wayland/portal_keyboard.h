#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "desktop/keyboard_output.h"
#include "hotkey/wayland/eis_keys.h"
#include "hotkey/wayland/layout_key_plan.h"
#include "hotkey/wayland/portal_request.h"
#include "hotkey/wayland/restore_token_file.h"

namespace quillon::wayland {

// Typing through the portal failed; the message is German and meant for the user.
class PortalKeyboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file beside the program that keeps the portal's restore token.
inline const QString kRestoreTokenFileName = QStringLiteral("Quillon-Freigabe.token");

// Types into the focused window on desktops that offer no virtual keyboard to programs (GNOME,
// KDE): the desktop portal's remote desktop session sends each character as the keys of the
// user's own layout that make it, by key code (evdev), level keys included. The desktops' own
// lookup from keysym to key searches the wrong group or the wrong level and drops what it cannot
// find without telling; by key code the desktop applies its keymap, which Quillon has planned
// against, so every character arrives as planned.
//
// The session is started at the first typing, not at program start: the desktop then asks
// "may Quillon control the keyboard?" right after the user picked a snippet, when the question
// makes sense, and a Quillon that is started with the desktop but never used never asks. Where
// the portal can remember the answer (version 2), its restore token is kept in tokenFile, so the
// question comes once, not at every start, and the session lives only while a text is typed: the
// desktop's "being controlled" indicator goes with it, and the next text restores the session
// silently by the token. Without a token (version 1) the session is kept for the whole run, as
// closing it would bring the question back at the next text. When the desktop ends the session,
// the next typing starts a new one, as the user expects typing to keep working.
//
// Where the portal hands out the desktop's emulated-input server (version 2, ConnectToEIS) and
// Quillon has a connector for it, the keys go there instead of through the portal's key calls:
// planned against the EIS keyboard's own keymap, each character once the desktop has answered the
// one before: at a layout switch, only the character sent last can be in doubt (a round trip per
// character, measured in the bench). A session whose EIS fails cannot take key calls any
// more: it is closed, and a new one without EIS types the text.
class PortalKeyboard : public QObject, public KeyboardOutput {
    Q_OBJECT

public:
    static constexpr uint kKeyboardDevice = 1;

    // True when the portal offers remote desktop sessions with a keyboard.
    static bool offered(const QDBusConnection& bus);

    // keymap tells the user's layout as the desktop applies it. Without deadKeys, the characters
    // only a dead key makes are untypable. An empty connectEis sends every key by key call.
    PortalKeyboard(QDBusConnection bus, const QString& tokenFile, std::unique_ptr<KeymapSource> keymap,
                   bool deadKeys, EisConnector connectEis = {}, QObject* parent = nullptr);
    ~PortalKeyboard() override;
    PortalKeyboard(const PortalKeyboard&) = delete;
    PortalKeyboard& operator=(const PortalKeyboard&) = delete;

    // Types text, CR as Return. Throws PortalKeyboardError, before the first key, when a
    // character is on no key of the active layout or the layout is unknown, when the user refuses
    // or the portal fails; and while typing when the desktop ends the session or rejects a key
    // (typing stops there; the message names the character). Between characters it takes the
    // program's events, so that a press of the hotkey can stop the text (TypingStopped).
    void typeText(const QString& text) override;
    bool stopTyping() override;
    // The characters no key of the user's active layout makes.
    std::u32string untypableCharacters(const QString& text) override;

    bool hasSession() const { return !session_.isEmpty(); }

private slots:
    void onSessionClosed(const QDBusMessage& message);

private:
    void startSession();
    void openSession();
    // The session's EIS keyboard; false when the desktop offers none or it failed (logged).
    bool connectEis();
    // The plan of text against the keymap in force: the EIS keyboard's, else the user's.
    LayoutKeyPlan planFor(std::u32string_view text);
    // After the desktop's question: gives the desktop time to hand the keyboard back to the target.
    // A session restored without a question needs none: the target kept the keyboard.
    void waitForFocusToSettle();
    // Calls a method that answers by a Request, options last; throws unless it succeeds.
    QVariantMap request(const QString& method, QVariantList arguments, QVariantMap options);
    // Types the plan of text from character `from` on. Where the desktop replaced its EIS keyboard
    // meanwhile: the number of the text's characters that reached the old one, once the new one
    // takes keys.
    std::optional<std::size_t> typePlan(const LayoutKeyPlan& plan, std::u32string_view text, std::size_t from);
    std::optional<std::size_t> replacedEisKeyboard(std::u32string_view text);
    void startCountingEis();
    void sendKey(const KeyCodeEvent& event);
    void sendKeyCall(const KeyCodeEvent& event);
    // Waits until the EIS has taken every key sent, or, given `unanswered`, until at most that many
    // characters wait for its answer; `next` is the character the text would go on with.
    void waitForEis(char32_t next, std::optional<std::size_t> unanswered = std::nullopt);
    QDBusMessage keyCall(std::uint32_t evdevCode, uint state) const;
    void releaseAfterFailure(const std::vector<std::uint32_t>& down);
    void endRestorableSession();
    void closeSession();
    void dropSession();

    QDBusConnection bus_;
    RestoreTokenFile tokenFile_;
    std::unique_ptr<KeymapSource> keymap_;
    // The locale whose compose table tells what the dead keys make; empty: no dead key is used.
    std::string composeLocale_;
    EisConnector connectEis_;
    std::unique_ptr<EisKeys> eis_;
    bool eisFailed_ = false;  // once failed, the run types by key calls
    uint version_ = 0;        // of the portal's remote desktop interface
    QString session_;
    bool restorable_ = false;  // the session has a restore token, so closing it costs no question
    StopRequest stop_;
    // At the first keyboard the desktop replaced during the text: whether a character was sent to
    // the old one after the last it answered (GNOME 48 drops it, GNOME 50 takes it in the new layout).
    std::optional<bool> twiceAfterSwitch_;
    bool sentToRemoved_ = false;  // ... at the keyboard the desktop replaced last
};

}  // namespace quillon::wayland
