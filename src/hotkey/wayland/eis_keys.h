#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "hotkey/wayland/layout_key_plan.h"

namespace quillon::wayland {

// The desktop's emulated-input server failed or ended; the message is for the log.
class EisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Keys sent to the compositor over the socket of its emulated-input server (EIS), which a remote
// desktop session of portal version 2 hands out (ConnectToEIS). Unlike the portal's key calls,
// each a D-Bus round trip through three processes, the keys go straight to the compositor, and a
// round trip is needed only to learn that it has taken what was sent.
class EisKeys {
public:
    virtual ~EisKeys() = default;
    // The keymap (XKB text) of the desktop's emulated keyboard in force, which applies to the keys
    // sent, and its group where the desktop has told it.
    virtual std::string keymap() = 0;
    virtual std::optional<std::uint32_t> group() = 0;
    // Counts the characters marked from now on, from none. A keyboard the desktop replaced
    // meanwhile is waited for (throws EisError as waitForNewKeyboard).
    virtual void startCounting() = 0;
    // Sends one key event. Throws EisError when the desktop has ended the connection; a key sent
    // after the desktop removed or paused its keyboard goes nowhere (see keyboardRemoved).
    virtual void send(const KeyCodeEvent& event) = 0;
    // Marks the key event just sent as the press that makes a character: the desktop's answer
    // tells whether it reached the keyboard.
    virtual void markCharacter() = 0;
    // Returns once the desktop has taken every key sent so far. Throws EisError when the connection
    // ends or the desktop gives no answer in time.
    virtual void waitUntilTaken() = 0;
    // Returns once at most `unanswered` of the characters marked wait for the desktop's answer, or
    // the desktop has removed its keyboard meanwhile. Throws as waitUntilTaken.
    virtual void waitUntilAnswered(std::size_t unanswered) = 0;
    // The desktop removes its keyboard at each change of the keymap (a layout switch) and adds a
    // new one (or pauses and resumes it). While it is gone: how many of the characters counted had
    // reached it. The characters marked after them, whose answers came only after the removal,
    // the desktop either dropped (GNOME 48) or took in the new layout (GNOME 50): the answers are
    // the same. Empty again once waitForNewKeyboard returned.
    virtual std::optional<std::size_t> keyboardRemoved() = 0;
    // How many characters were marked since counting began; at a removal, before keyboardRemoved.
    virtual std::size_t charactersMarked() = 0;
    // Returns once the desktop's keyboard takes keys again; keymap() and group() are then its own.
    // Throws EisError when none comes in time or the connection ends.
    virtual void waitForNewKeyboard() = 0;
};

// Sets up the keyboard on the EIS socket that ConnectToEIS returned, taking the descriptor over;
// throws EisError when the desktop offers no keyboard in time. Empty where Quillon is built
// without libei.
using EisConnector = std::function<std::unique_ptr<EisKeys>(int fd)>;

// The connector of this build: libei's, or none.
EisConnector eisConnectorOfBuild();

}  // namespace quillon::wayland
