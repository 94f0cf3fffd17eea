// Starts a program and measures, like a user sees it, the time until its first window is
// mapped on the X server, then its resident memory once it has had `settle` milliseconds to
// finish starting. Needs a display with a window manager and nothing else being mapped.
//   startup_timer SETTLE_MS PROGRAM [ARGUMENT ...]
// prints "mapped_ms=<milliseconds> rss_kb=<kilobytes>"; exit status 1 when nothing was mapped
// within 20 seconds.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The resident set of a process in kilobytes, from /proc.
long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_timer SETTLE_MS PROGRAM [ARGUMENT ...]\n");
        return 2;
    }
    const auto settle = std::chrono::milliseconds(std::atol(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_timer: no display\n");
        return 2;
    }
    // A window manager maps a frame around each new window as a child of the root window.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    bool mapped = false;
    Clock::time_point mappedAt;
    while (!mapped && Clock::now() < deadline) {
        while (!mapped && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                mapped = true;
                mappedAt = Clock::now();
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (!mapped)
            poll(&fd, 1, 10);
    }
    long rss = -1;
    if (mapped) {
        std::this_thread::sleep_for(settle);
        rss = residentKilobytes(pid);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (!mapped) {
        std::fprintf(stderr, "startup_timer: %s mapped no window\n", argv[2]);
        return 1;
    }
    std::printf("mapped_ms=%.1f rss_kb=%ld\n",
                std::chrono::duration<double, std::milli>(mappedAt - start).count(), rss);
    return 0;
}
