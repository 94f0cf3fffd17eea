// Stands in for the user's keyboard and mouse on a headless GNOME Shell, whose seat has neither:
// a remote desktop session of mutter's own (org.gnome.Mutter.RemoteDesktop on the session bus),
// kept open while the helper runs. Its keys go through mutter's input handling with the layout
// the desktop has set. Reads the lines of user_input_line.h from standard input and answers each
// with "done"; "ready" once the session runs, after the line "session PATH" naming it. mutter
// has no absolute pointer without a screen cast, so a click first pushes the pointer into the
// top left corner and moves it from there, and before its "done" answers "pressed SECONDS", the
// monotonic clock's time of its button press: the benchmarks' clock starts there, not at the
// pause before it.
// Pictures come from the shell's screenshot service, which serves only the desktop's own callers:
// the helper takes their bus names, the screenshot tool's (GNOME 43, 48) and, from GNOME 50 on,
// which serves that tool no longer, the media keys' of the settings daemon, which the ring's
// desktop does not run.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

#include "user_input_line.h"

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
constexpr int kStartTimeoutMs = 150000;

bool succeeded(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "mutter: %s\n", qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusInterface remoteDesktop(kService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kService, bus);
    // A shell just started on a busy machine has been seen to answer nothing for over a minute.
    remoteDesktop.setTimeout(kStartTimeoutMs);
    const QDBusReply<QDBusObjectPath> created = remoteDesktop.call(QStringLiteral("CreateSession"));
    if (!created.isValid()) {
        std::fprintf(stderr, "no remote desktop session: %s\n", qPrintable(created.error().message()));
        return 1;
    }
    QDBusInterface session(kService, created.value().path(), kService + QStringLiteral(".Session"), bus);
    session.setTimeout(kStartTimeoutMs);
    if (!succeeded(session.call(QStringLiteral("Start"))))
        return 1;
    for (const char* name : {"org.gnome.Screenshot", "org.gnome.SettingsDaemon.MediaKeys"})
        if (!bus.registerService(QString::fromLatin1(name)))
            std::fprintf(stderr, "no screenshots: the name %s is taken\n", name);
    // The ring tells its own session from those of the program under test by this path.
    std::cout << "session " << qPrintable(created.value().path()) << "\nready" << std::endl;

    const auto key = [&session](std::uint32_t code, bool pressed) {
        return succeeded(session.call(QStringLiteral("NotifyKeyboardKeycode"), code, pressed));
    };
    std::string text;
    while (std::getline(std::cin, text)) {
        const auto line = quillon::test::parseUserInputLine(text);
        if (!line) {
            std::fprintf(stderr, "not understood: %s\n", text.c_str());
            return 2;
        }
        bool sent = true;
        if (!line->screenshot.empty()) {
            QDBusInterface shell(QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
                                 QStringLiteral("org.gnome.Shell.Screenshot"), bus);
            sent = succeeded(shell.call(QStringLiteral("Screenshot"), true, false,
                                        QString::fromStdString(line->screenshot)));
        } else if (line->click) {
            sent = succeeded(session.call(QStringLiteral("NotifyPointerMotionRelative"), -100000.0, -100000.0)) &&
                   succeeded(session.call(QStringLiteral("NotifyPointerMotionRelative"), line->x, line->y));
            // A press that comes with the motion is lost now and then (mutter applies motions in
            // its input thread): the button follows after a pause, as a hand would.
            QThread::msleep(150);
            const std::string pressed = quillon::test::pressedLine();
            sent = sent && succeeded(session.call(QStringLiteral("NotifyPointerButton"), BTN_LEFT, true)) &&
                   succeeded(session.call(QStringLiteral("NotifyPointerButton"), BTN_LEFT, false));
            if (sent)
                std::cout << pressed << std::endl;
        } else {
            for (std::uint32_t held : line->heldKeys)
                sent = sent && key(held, true);
            sent = sent && key(line->key, true) && key(line->key, false);
            for (auto held = line->heldKeys.rbegin(); held != line->heldKeys.rend(); ++held)
                sent = sent && key(*held, false);
        }
        if (!sent)
            return 1;
        std::cout << "done" << std::endl;
    }
    session.call(QStringLiteral("Stop"));
    return 0;
}
