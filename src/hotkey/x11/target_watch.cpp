#include "hotkey/x11/target_watch.h"

#include <QByteArray>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

// X11 headers last: their macros (None, Bool, Status) clash with Qt's.
#include <xcb/xcb.h>

namespace quillon::x11 {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Looks this far apart: a program with work waiting runs, or waits to run, in between.
constexpr unsigned long kLookApartUs = 5000;
constexpr int kLooks = 4;
constexpr int kWindowLevels = 8;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

QByteArray property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
    if (name == XCB_NONE)
        return {};
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_ATOM_ANY, 0, 64), nullptr), &std::free);
    if (!reply || reply->type == XCB_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

}  // namespace

TargetWatch::TargetWatch(xcb_connection_t* connection) : connection_(connection) {}

void TargetWatch::follow() {
    pid_ = 0;
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), &std::free);
    if (!focus)
        return;
    const xcb_atom_t pidAtom = atom(connection_, "_NET_WM_PID");
    // The focus is often on a window inside the program's top-level window: its ancestors say.
    xcb_window_t window = focus->focus;
    for (int level = 0; level < kWindowLevels && window > XCB_INPUT_FOCUS_POINTER_ROOT; ++level) {
        const QByteArray pid = property(connection_, window, pidAtom);
        if (pid.size() == 4) {
            const QByteArray machine = property(connection_, window, XCB_ATOM_WM_CLIENT_MACHINE);
            std::uint32_t value = 0;
            std::memcpy(&value, pid.constData(), 4);
            const bool here = machine.isEmpty() || machine == QSysInfo::machineHostName().toUtf8();
            if (here && value != 0 && static_cast<pid_t>(value) != getpid())
                pid_ = static_cast<pid_t>(value);
            return;
        }
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr),
                                           &std::free);
        if (!tree || tree->parent == tree->root)
            return;
        window = tree->parent;
    }
}

TargetWatch::Sample TargetWatch::sample() const {
    Sample result;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
    if (stat.open(QIODevice::ReadOnly)) {
        // "pid (name) S ...": the name may hold blanks and brackets, the state follows the last ')'.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size())
            result.state = line[close + 2];
    }
    // Where it sleeps: waiting for input (poll, select), or elsewhere (writing to a full pipe,
    // say) with events still to handle. Systems that hide it give "0" or nothing.
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid_));
    if (wchan.open(QIODevice::ReadOnly)) {
        const QByteArray where = wchan.readAll();
        result.waitsForInput = where.isEmpty() || where == "0" || where.contains("poll") || where.contains("select");
    }
    // The main thread's processor time in nanoseconds, first of three numbers.
    QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(pid_));
    if (schedstat.open(QIODevice::ReadOnly))
        result.runtime = schedstat.readAll().split(' ').value(0).toStdString();
    return result;
}

bool TargetWatch::idle() {
    if (pid_ <= 0)
        return false;
    // A program also sleeps while it waits for the answer to a request of its own (a keymap it
    // fetches, say), and the server may answer it only after ours: idle is sleeping without
    // running across several of our round trips, each of which lets the server get further.
    Sample before;
    for (int look = 0; look < kLooks; ++look) {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        const Sample now = sample();
        if (now.state != 'S' || !now.waitsForInput || now.runtime.empty() ||
            (look > 0 && now.runtime != before.runtime))
            return false;
        before = now;
        if (look + 1 < kLooks)
            QThread::usleep(kLookApartUs);
    }
    return true;
}

}  // namespace quillon::x11
