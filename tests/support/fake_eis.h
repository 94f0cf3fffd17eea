#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "hotkey/wayland/eis_keys.h"

namespace quillon::test {

// The desktop's emulated-input server as the tests need it: a keyboard with a keymap of the
// test's choosing that keeps what reaches it. It can refuse to offer its keyboard, or end the
// connection after a number of key events.
class FakeEis {
public:
    std::string keymap;
    bool refuse = false;
    int endAfterKeys = -1;

    // Per connection, in order: the key events ("30 down", "30 up") and the round trips ("taken").
    std::vector<std::vector<std::string>> connections;
    // Whether each connection got a socket.
    std::vector<bool> socketGiven;

    wayland::EisConnector connector() {
        return [this](int fd) -> std::unique_ptr<wayland::EisKeys> {
            struct stat about {};
            socketGiven.push_back(fstat(fd, &about) == 0 && S_ISSOCK(about.st_mode));
            close(fd);
            if (refuse)
                throw wayland::EisError("fake EIS: no keyboard");
            connections.emplace_back();
            return std::make_unique<Keys>(*this, connections.size() - 1);
        };
    }

    std::vector<wayland::KeyCodeEvent> keysOf(std::size_t connection) const {
        std::vector<wayland::KeyCodeEvent> events;
        for (const std::string& entry : connections.at(connection))
            if (entry != "taken")
                events.push_back({static_cast<std::uint32_t>(std::stoul(entry)), entry.ends_with("down"), 0});
        return events;
    }

private:
    class Keys : public wayland::EisKeys {
    public:
        Keys(FakeEis& eis, std::size_t index) : eis_(eis), index_(index) {}
        std::string keymap() override { return eis_.keymap; }
        void send(const wayland::KeyCodeEvent& event) override {
            if (eis_.endAfterKeys >= 0 && sent_++ >= eis_.endAfterKeys)
                throw wayland::EisError("fake EIS: the desktop ended the connection");
            log().push_back(std::to_string(event.evdevCode) + (event.pressed ? " down" : " up"));
        }
        void waitUntilTaken() override { log().push_back("taken"); }

    private:
        std::vector<std::string>& log() { return eis_.connections.at(index_); }
        FakeEis& eis_;
        std::size_t index_;
        int sent_ = 0;
    };
};

}  // namespace quillon::test
