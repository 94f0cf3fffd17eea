/*
 * Starts Xvfb and openbox as child processes and drives them partly over one xcb connection,
 * partly through command line tools. The constructor's order matters: the server reports its
 * display number through a pipe, that number goes into DISPLAY, and the programs started later
 * find the server by it. spawn records each process id in children_, which the destructor walks
 * backwards. Where a request gives no reply of its own, the methods still wait for the server, so
 * a change is in force when they return.
 */
#include "support/x_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "hotkey/x11/xcb.h"

namespace quillon::testing {

namespace {

using x11::Reply;

// Root of the first screen, read from the data the server sent at connect time, so it costs no
// round trip.
xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The 0 lets the server create a name it does not know yet. Asking before openbox has used the
// name thus gives a valid atom whose property is merely absent.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// Reads one 32-bit item of type WINDOW from the property. 0, which is no window's id, stands for a
// missing property, one of another type and a failed request alike.
std::uint32_t windowProperty(xcb_connection_t* c, xcb_window_t w, const char* name) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, name), XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    // The length is in bytes, and one window id takes 4. A missing property still gets a reply,
    // with length 0.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (condition())
            return true;
        // One last look after the time is up, so a condition that came true since the check above
        // still counts. Even a limit of 0 tests the condition.
        if (deadline.hasExpired())
            return condition();
        QThread::msleep(10);
    }
}

QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts a program with its standard streams on /dev/null; keepFd, if not negative, becomes its
// descriptor 3. A program that cannot be executed shows up here only as a child ending with 127,
// so callers wait for a sign of life instead.
pid_t XSession::spawn(const std::vector<std::string>& argv, int keepFd) {
    // The pointers lead into argv's own strings, which outlive the exec; execvp needs the closing
    // null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        // Xvfb is told to write to descriptor 3. If the pipe has numbers 3 and 4, the write end 4
        // is copied over the child's read end 3, which the child does not need.
        if (keepFd >= 0 && keepFd != 3) {
            dup2(keepFd, 3);
        }
        execvp(args[0], args.data());
        // _exit rather than exit: the forked child must not run the parent's exit handlers or
        // flush its copied buffers.
        _exit(127);
    }
    children_.push_back(pid);
    return pid;
}

XSession::XSession() {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    spawn({"Xvfb", "-noreset", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, fds[1]);
    // With the parent's copy closed, a server that dies early ends the read below at once.
    // Otherwise the pipe would stay open and the full 10 seconds would pass.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Collects digits up to the line end, waiting up to 10 seconds for each byte: "99\n" gives
    // "99" and so the display ":99".
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    display_ = ":" + QByteArray::fromStdString(number);
    // Must come before the next spawn, because children inherit the environment as it is when they
    // start.
    qputenv("DISPLAY", display_);

    connection_ = xcb_connect(display_.constData(), nullptr);
    if (xcb_connection_has_error(connection_))
        throw std::runtime_error("no connection to Xvfb");
    spawn({"openbox", "--sm-disable"});
    const xcb_window_t root = rootOf(connection_);
    // A window manager sets this root property once it is in charge; from then on new windows are
    // managed and focused.
    if (!waitUntil([&] { return windowProperty(connection_, root, "_NET_SUPPORTING_WM_CHECK") != 0; },
                   std::chrono::seconds(10)))
        throw std::runtime_error("openbox did not start");
    // The server expects this request on a connection before other XKB requests, so capsLockOn,
    // lockedGroup and lockGroup depend on it.
    std::free(xcb_xkb_use_extension_reply(connection_, xcb_xkb_use_extension(connection_, 1, 0), nullptr));
}

XSession::~XSession() {
    if (connection_)
        xcb_disconnect(connection_);
    // Clients first, the server last.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        kill(*it, SIGTERM);
        const QDeadlineTimer deadline(2000);
        // 0 means the child is still running. Each gets 2 seconds to end after SIGTERM, then
        // SIGKILL; the waitpid calls also reap it, so no zombie stays.
        while (waitpid(*it, nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                kill(*it, SIGKILL);
                waitpid(*it, nullptr, 0);
                break;
            }
            QThread::msleep(10);
        }
    }
}

std::uint32_t XSession::startXterm(const QString& title, const QString& file) {
    const QString ready = file + QStringLiteral(".window");
    // A file left by an earlier xterm would pass for this one's window id.
    QFile::remove(ready);
    // The shell makes the terminal raw before it tells its window id, so an id means that keys
    // already arrive unchanged. Writing to a second name and renaming keeps the poll below from
    // reading half a number. cat then takes the shell's place and copies the keys to the file.
    const std::string script = "stty raw -echo; echo $WINDOWID > '" + ready.toStdString() + ".tmp' && mv '" +
                               ready.toStdString() + ".tmp' '" + ready.toStdString() + "'; exec cat > '" +
                               file.toStdString() + "'";
    setenv("LC_ALL", "C.UTF-8", 1);
    spawn({"xterm", "-T", title.toStdString(), "-geometry", "80x10", "-e", "sh", "-c", script});
    std::uint32_t window = 0;
    // A missing or empty file converts to 0, which keeps the wait going.
    if (!waitUntil([&] { return (window = fileContent(ready).trimmed().toUInt()) != 0; }, std::chrono::seconds(10)))
        throw std::runtime_error("xterm did not start");
    // A new window is focused by openbox once it is mapped.
    waitUntil([&] { return activeWindow() == window; });
    return window;
}

int XSession::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    // -1 stands for a program that crashed or was killed by a signal.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void XSession::setLayout(const QString& layout) {
    run(QStringLiteral("setxkbmap"), {layout});
}

QByteArray XSession::keymapDump() {
    QProcess process;
    process.start(QStringLiteral("xkbcomp"), {QStringLiteral("-xkb"), QString::fromLatin1(display_), QStringLiteral("-")});
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// Looks at the locked modifiers, not the effective ones, so a Lock modifier that is merely held
// down does not count. No reply reads as off.
bool XSession::capsLockOn() {
    Reply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(connection_, xcb_xkb_get_state(connection_, XCB_XKB_ID_USE_CORE_KBD), nullptr),
        &std::free);
    return state && (state->lockedMods & XCB_MOD_MASK_LOCK);
}

bool XSession::autoRepeatOn() {
    Reply<xcb_get_keyboard_control_reply_t> control(
        xcb_get_keyboard_control_reply(connection_, xcb_get_keyboard_control(connection_), nullptr), &std::free);
    return control && control->global_auto_repeat != XCB_AUTO_REPEAT_MODE_OFF;
}

// The checked request waits for the server's answer, so the new mode holds on return.
void XSession::setAutoRepeat(bool on) {
    const std::uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
    std::free(xcb_request_check(connection_,
                                xcb_change_keyboard_control_checked(connection_, XCB_KB_AUTO_REPEAT_MODE, &mode)));
}

int XSession::lockedGroup() {
    Reply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(connection_, xcb_xkb_get_state(connection_, XCB_XKB_ID_USE_CORE_KBD), nullptr),
        &std::free);
    return state ? state->lockedGroup : -1;
}

void XSession::lockGroup(int group) {
    // Of the arguments only the 1 and the group take effect: lock this group. The zeros leave
    // modifier locks and latches as they are.
    xcb_xkb_latch_lock_state(connection_, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, static_cast<std::uint8_t>(group), 0, 0, 0);
    // The request above has no reply and may still sit in the output buffer. Asking for the focus
    // sends it, and the answer proves that the server has handled it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::uint32_t XSession::activeWindow() {
    return windowProperty(connection_, rootOf(connection_), "_NET_ACTIVE_WINDOW");
}

// The server compares modifiers exactly: a grab with state 0 does not fire while CapsLock is on,
// so that case needs its own grab with XCB_MOD_MASK_LOCK.
bool XSession::grabKey(std::uint8_t keycode, std::uint16_t state) {
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 0, rootOf(connection_), XCB_MOD_MASK_CONTROL | state, keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return error == nullptr;
}

void XSession::ungrabKey(std::uint8_t keycode, std::uint16_t state) {
    // Checked, so the server has done it before anyone else asks for the key.
    std::free(xcb_request_check(connection_, xcb_ungrab_key_checked(connection_, keycode, rootOf(connection_),
                                                                     XCB_MOD_MASK_CONTROL | state)));
}

std::uint8_t XSession::keycodeOf(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Keycodes lie between 8 and 255, so the count is at most 248 and fits the request's byte.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr),
        &std::free);
    if (!mapping)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // The table holds one row per key. Going column by column finds a key that gives the symbol
    // unshifted before one that needs Shift. With 4 symbols per key, column 1 of the third key is
    // syms[2 * 4 + 1].
    for (int i = 0; i < mapping->keysyms_per_keycode; ++i)
        for (int kc = 0; kc < count; ++kc)
            if (syms[kc * mapping->keysyms_per_keycode + i] == keysym)
                return static_cast<std::uint8_t>(setup->min_keycode + kc);
    // No key has keycode 0, so it can mean "not found".
    return 0;
}

}  // namespace quillon::testing
