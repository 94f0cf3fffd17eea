#pragma once

// The command lines the desktop rings' user input helpers read, one a line:
//   KEY              presses and releases the evdev key code KEY
//   ctrl+alt+KEY     the same while the named modifier keys are held (ctrl, shift, alt)
//   click X Y        a left click at X Y of the desktop
//   screenshot FILE  a picture of the desktop as a PNG (where the helper can take one)
// Each is answered with "done"; a click first with "pressed SECONDS" (pressedLine), the
// monotonic clock's time of its button press, where the benchmarks' clock starts.
#include <linux/input-event-codes.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quillon::test {

struct UserInputLine {
    bool click = false;
    std::string screenshot;
    double x = 0;
    double y = 0;
    std::vector<std::uint32_t> heldKeys;  // in the order they are pressed
    std::uint32_t key = 0;
};

inline std::optional<UserInputLine> parseUserInputLine(const std::string& line) {
    UserInputLine parsed;
    if (line.starts_with("click ")) {
        std::istringstream fields(line.substr(6));
        parsed.click = true;
        if (!(fields >> parsed.x >> parsed.y))
            return std::nullopt;
        return parsed;
    }
    if (line.starts_with("screenshot ")) {
        parsed.screenshot = line.substr(11);
        return parsed;
    }
    std::string rest = line;
    const std::pair<const char*, std::uint32_t> modifiers[] = {
        {"ctrl+", KEY_LEFTCTRL}, {"shift+", KEY_LEFTSHIFT}, {"alt+", KEY_LEFTALT}};
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, code] : modifiers)
            if (rest.starts_with(prefix)) {
                parsed.heldKeys.push_back(code);
                rest = rest.substr(std::string(prefix).size());
                found = true;
            }
    }
    try {
        parsed.key = static_cast<std::uint32_t>(std::stoul(rest));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return parsed;
}

// "pressed SECONDS" for the moment now, on the clock the benchmarks read (Python's monotonic).
inline std::string pressedLine() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[48];
    std::snprintf(line, sizeof line, "pressed %lld.%09ld", static_cast<long long>(now.tv_sec), now.tv_nsec);
    return line;
}

}  // namespace quillon::test
