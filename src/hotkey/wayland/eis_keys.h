#pragma once

#include <functional>
#include <memory>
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
    // The keymap (XKB text) of the desktop's emulated keyboard, which applies to the keys sent.
    virtual std::string keymap() = 0;
    // Sends one key event. Throws EisError when the desktop has ended the connection.
    virtual void send(const KeyCodeEvent& event) = 0;
    // Returns once the desktop has taken every key sent so far. Throws EisError when the connection
    // ends or the desktop gives no answer in time.
    virtual void waitUntilTaken() = 0;
};

// Sets up the keyboard on the EIS socket that ConnectToEIS returned, taking the descriptor over;
// throws EisError when the desktop offers no keyboard in time. Empty where Quillon is built
// without libei.
using EisConnector = std::function<std::unique_ptr<EisKeys>(int fd)>;

// The connector of this build: libei's, or none.
EisConnector eisConnectorOfBuild();

}  // namespace quillon::wayland
