#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hotkey/wayland/eis_keys.h"

namespace quillon::test {

// The desktop's emulated-input server as the tests need it: a keyboard with a keymap of the
// test's choosing that keeps what reaches it. It can refuse to offer its keyboard, end the
// connection after a number of key events, or replace its keyboard as a desktop does at a layout
// switch: after replaceAfterKeys key events the keyboard is gone, the client hears of it only at
// its next round trip, and the new keyboard has replacementKeymap (none comes when that is empty).
// The keys sent to the old keyboard after that go nowhere (GNOME 48), or with takesKeysOfRemoved
// reach the new one all the same (GNOME 50); their characters count as not answered in time.
class FakeEis {
public:
    std::string keymap;
    std::optional<std::uint32_t> group;
    bool refuse = false;
    int endAfterKeys = -1;
    int replaceAfterKeys = -1;
    std::string replacementKeymap;
    bool takesKeysOfRemoved = false;

    // Per connection, in order: the key events that reached a keyboard ("30 down", "30 up"), the
    // round trips ("taken" for every key, "answered" for the characters), the keys that went
    // nowhere ("lost 30 down") and the removal of the keyboard ("replaced"): the keys after it
    // reached its replacement.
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

    // The keys that reached keyboard `keyboard` of a connection (0 the first, 1 its replacement).
    std::vector<wayland::KeyCodeEvent> keysOf(std::size_t connection, int keyboard = -1) const {
        std::vector<wayland::KeyCodeEvent> events;
        int current = 0;
        for (const std::string& entry : connections.at(connection)) {
            if (entry == "replaced")
                ++current;
            else if (!entry.empty() && std::isdigit(static_cast<unsigned char>(entry[0])) &&
                     (keyboard < 0 || keyboard == current))
                events.push_back({static_cast<std::uint32_t>(std::stoul(entry)), entry.ends_with("down"), 0});
        }
        return events;
    }

private:
    class Keys : public wayland::EisKeys {
    public:
        Keys(FakeEis& eis, std::size_t index) : eis_(eis), index_(index), keymap_(eis.keymap) {}
        std::string keymap() override { return keymap_; }
        std::optional<std::uint32_t> group() override { return eis_.group; }
        void startCounting() override {
            if (keyboardRemoved())
                waitForNewKeyboard();
            marked_ = 0;
        }
        void send(const wayland::KeyCodeEvent& event) override {
            if (eis_.endAfterKeys >= 0 && sent_ >= eis_.endAfterKeys)
                throw wayland::EisError("fake EIS: the desktop ended the connection");
            if (eis_.replaceAfterKeys >= 0 && sent_ == eis_.replaceAfterKeys && !removed_) {
                removed_ = true;
                reachedAtRemoval_ = marked_;
                log().push_back("replaced");
            }
            ++sent_;
            const std::string entry = std::to_string(event.evdevCode) + (event.pressed ? " down" : " up");
            log().push_back(removed_ && !eis_.takesKeysOfRemoved ? "lost " + entry : entry);
        }
        // Quillon marks what it sends until it hears of the removal.
        void markCharacter() override { ++marked_; }
        std::size_t charactersMarked() override { return marked_; }
        void waitUntilTaken() override {
            log().push_back("taken");
            heard_ = removed_;
        }
        void waitUntilAnswered(std::size_t) override {
            log().push_back("answered");
            heard_ = removed_;
        }
        std::optional<std::size_t> keyboardRemoved() override {
            if (!heard_)
                return std::nullopt;
            marked_ = reachedAtRemoval_;
            return reachedAtRemoval_;
        }
        void waitForNewKeyboard() override {
            if (eis_.replacementKeymap.empty())
                throw wayland::EisError("fake EIS: no new keyboard");
            heard_ = removed_ = false;
            keymap_ = eis_.replacementKeymap;
        }

    private:
        std::vector<std::string>& log() { return eis_.connections.at(index_); }
        FakeEis& eis_;
        std::size_t index_;
        std::string keymap_;
        int sent_ = 0;
        std::size_t marked_ = 0;
        std::size_t reachedAtRemoval_ = 0;
        bool removed_ = false;
        bool heard_ = false;
    };
};

}  // namespace quillon::test
