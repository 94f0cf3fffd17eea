#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct xcb_connection_t;

namespace quillon::testing {

// A private X server (Xvfb) with openbox on it, for the X11 ring and the typing benchmark.
// Everything it starts is ended again, by process id, when it goes away.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const QByteArray& display() const { return display_; }

    // An xterm (locale C.UTF-8) whose terminal is raw and whose output goes to `file` byte for
    // byte; returns its window once it is ready to receive keys.
    std::uint32_t startXterm(const QString& title, const QString& file);
    // Runs a program on the display and waits for it; its exit code.
    int run(const QString& program, const QStringList& arguments);
    int xdotool(const QStringList& arguments) { return run(QStringLiteral("xdotool"), arguments); }
    void setLayout(const QString& layout);
    // The server's whole keymap as text (xkbcomp), to compare before and after.
    QByteArray keymapDump();
    // Whether CapsLock is locked now.
    bool capsLockOn();
    // The server's key repeat for every key, as `xset r` reads and switches it.
    bool autoRepeatOn();
    void setAutoRepeat(bool on);
    // The locked layout group (0 the first of the layout list), and locking one as a user's
    // group switch does.
    int lockedGroup();
    void lockGroup(int group);

    std::uint32_t activeWindow();

    // A connection of its own, playing another program.
    xcb_connection_t* connection() const { return connection_; }
    // Asks the server to grab Ctrl + keycode with the given extra state for this connection;
    // false when someone else holds it.
    bool grabKey(std::uint8_t keycode, std::uint16_t state);
    void ungrabKey(std::uint8_t keycode, std::uint16_t state);
    std::uint8_t keycodeOf(std::uint32_t keysym);

private:
    pid_t spawn(const std::vector<std::string>& argv, int keepFd = -1);

    QByteArray display_;
    std::vector<pid_t> children_;
    xcb_connection_t* connection_ = nullptr;
};

// Polls a condition every 10 ms, handling Qt's events in between, until it holds or the time
// is up; the condition's last result.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));

// The whole content of a file, empty when it does not exist.
QByteArray fileContent(const QString& path);

}  // namespace quillon::testing
