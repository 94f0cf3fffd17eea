#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "hotkey/wayland/typing_pace.h"

namespace quillon::wayland {
namespace {

using std::chrono::milliseconds;
using Reading = std::optional<std::vector<ClientQueue>>;

constexpr std::uint32_t kCapacity = 200000;

// The desktop's queues as a script of readings (the last one repeats), on a clock that moves
// only when the pace pauses.
struct ScriptedDesktop {
    std::deque<Reading> readings;
    std::chrono::steady_clock::time_point now{};
    milliseconds paused{0};
    int reads = 0;
    std::function<bool()> stopped = {};

    TypingPace pace() {
        return TypingPace(
                [this] {
                    ++reads;
                    Reading reading = readings.front();
                    if (readings.size() > 1) readings.pop_front();
                    return reading;
                },
                {[this] { return now; },
                 [this](milliseconds pause) {
                     now += pause;
                     paused += pause;
                 }},
                stopped);
    }
};

ClientQueue queue(std::uint32_t inode, std::uint32_t queued) { return {inode, queued, kCapacity}; }

TEST(TypingPace, GoesOnAtOnceWhileEveryQueueHasRoom) {
    ScriptedDesktop desktop{{std::vector{queue(1, 0), queue(2, 5000)}, std::vector{queue(1, 60000), queue(2, 5000)}}};
    auto pace = desktop.pace();
    EXPECT_TRUE(pace.awaitRoom());
    EXPECT_TRUE(pace.awaitRoom());
    EXPECT_EQ(desktop.paused, milliseconds(0));
}

TEST(TypingPace, WaitsForAProgramThatFellBehindUntilItCatchesUp) {
    ScriptedDesktop desktop{{std::vector{queue(1, 0)}, std::vector{queue(1, 150000)}, std::vector{queue(1, 150000)},
                             std::vector{queue(1, 120000)}, std::vector{queue(1, 90000)}}};
    auto pace = desktop.pace();
    EXPECT_TRUE(pace.awaitRoom());
    EXPECT_EQ(desktop.reads, 5);  // the start, then until the queue is no more than half full
    EXPECT_EQ(desktop.paused, 3 * TypingPace::kPoll);
    EXPECT_EQ(pace.waited(), 3 * TypingPace::kPoll);
}

TEST(TypingPace, AProgramFullBeforeTheTextDoesNotHoldItUp) {
    // Program 1 stopped reading long before; program 2 has the focus and falls behind.
    ScriptedDesktop desktop{{std::vector{queue(1, 180000), queue(2, 0)},
                             std::vector{queue(1, 180000), queue(2, 150000)},
                             std::vector{queue(1, 180000), queue(2, 1000)}}};
    auto pace = desktop.pace();
    EXPECT_TRUE(pace.awaitRoom());
    EXPECT_EQ(desktop.paused, TypingPace::kPoll);
}

// The user stops the text while a program that reads nothing is waited for: the wait ends at the
// next poll, long before the program would be given up on.
TEST(TypingPace, AStopEndsTheWaitForAProgramThatFellBehind) {
    ScriptedDesktop desktop{{std::vector{queue(1, 0)}, std::vector{queue(1, 150000)}}};
    desktop.stopped = [&desktop] { return desktop.paused >= milliseconds(5); };
    auto pace = desktop.pace();
    EXPECT_TRUE(pace.awaitRoom());
    EXPECT_EQ(desktop.paused, milliseconds(5));
}

TEST(TypingPace, GivesUpOnAProgramThatReadsNothingButNotOnOneThatReadsSlowly) {
    ScriptedDesktop stalled{{std::vector{queue(1, 0)}, std::vector{queue(1, 150000)}}};
    auto pace = stalled.pace();
    EXPECT_FALSE(pace.awaitRoom());
    EXPECT_GE(stalled.paused, TypingPace::kStallBound);
    EXPECT_LT(stalled.paused, TypingPace::kStallBound + milliseconds(10));

    // Draining a little every second for twice the bound: still waited for, then typed on.
    ScriptedDesktop slow{{std::vector{queue(1, 0)}}};
    for (std::uint32_t queued = 190000; queued > 100000; queued -= 4000) {
        for (int poll = 0; poll < 1000; ++poll) slow.readings.push_back(std::vector{queue(1, queued)});
    }
    slow.readings.push_back(std::vector{queue(1, 100000)});
    auto slowPace = slow.pace();
    EXPECT_TRUE(slowPace.awaitRoom());
    EXPECT_GT(slow.paused, 2 * TypingPace::kStallBound);
}

TEST(TypingPace, PausesPerBatchWhereTheQueuesAreOutOfSight) {
    ScriptedDesktop blind{{std::nullopt}};
    auto pace = blind.pace();
    EXPECT_TRUE(pace.awaitRoom());
    EXPECT_TRUE(pace.awaitRoom());
    EXPECT_EQ(blind.paused, 2 * TypingPace::kBlindPause);

    // Sight lost in the middle of a text: the fixed pause from then on, no more asking.
    ScriptedDesktop lost{{std::vector{queue(1, 0)}, std::nullopt}};
    auto lostPace = lost.pace();
    EXPECT_TRUE(lostPace.awaitRoom());
    EXPECT_TRUE(lostPace.awaitRoom());
    EXPECT_EQ(lost.reads, 2);
    EXPECT_EQ(lost.paused, 2 * TypingPace::kBlindPause);
}

}  // namespace
}  // namespace quillon::wayland
