#pragma once

#include "hotkey/wayland/client_queues.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quillon::wayland {

// Keys go to the desktop in batches. The desktop passes each key on to the focused program at
// once, and drops a program whose socket it cannot write (libwayland keeps 4 KiB of its own, the
// rest is the kernel's send buffer). So before each batch the pace looks at the desktop's queues
// towards its programs and waits while one that grew since the text began is more than half
// full: the program is busy, and the keys wait with us instead of overflowing its socket. Where
// the kernel does not show the queues, a fixed pause per batch stands in.
class TypingPace {
  public:
    using Reader = std::function<std::optional<std::vector<ClientQueue>>()>;
    struct Clock {
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> pause;
    };

    // Characters per batch: their key events (40 bytes a character) fit libwayland's 4 KiB
    // buffer towards the desktop, which reads 4 KiB at a time and passes them on (48 bytes a
    // character towards the target).
    static constexpr std::size_t kBatchCharacters = 100;
    // A program that reads nothing for this long is given up on rather than overflowed.
    static constexpr std::chrono::seconds kStallBound{10};
    static constexpr std::chrono::milliseconds kPoll{1};
    // Without a view of the queues: 1 ms a character, which kept targets alive before.
    static constexpr std::chrono::milliseconds kBlindPause{100};

    // Notes how full each queue is before the text; read is asked again before every batch.
    // stopped, asked at every poll, ends a wait as soon as the user has stopped the text.
    TypingPace(Reader read, Clock clock, std::function<bool()> stopped = {});

    // Returns once the next batch may go, or the user has stopped the text (the caller tells the
    // two apart): true; false when a program has not read anything for kStallBound, and the rest
    // of the text must not be sent.
    bool awaitRoom();

    // How long awaitRoom has waited for programs that fell behind, in all.
    std::chrono::milliseconds waited() const { return waited_; }

  private:
    void loseSight();

    Reader read_;
    Clock clock_;
    std::function<bool()> stopped_;
    bool watching_ = true;
    std::map<std::uint32_t, std::uint32_t> queuedAtStart_;
    std::chrono::milliseconds waited_{0};
};

}  // namespace quillon::wayland
