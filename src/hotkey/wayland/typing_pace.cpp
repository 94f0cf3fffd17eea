/*
 * Holds back a text's batches while a program's queue is filling. The constructor records each
 * queue's fill by inode as a baseline, and awaitRoom polls the queues against it until none is
 * both above its baseline and more than half full. One failed reading, at the start or in a poll,
 * ends the watching for good; every later call then just pauses for kBlindPause.
 */
#include "hotkey/wayland/typing_pace.h"

#include "hotkey/wayland/wayland_log.h"

#include <limits>

namespace quillon::wayland {

TypingPace::TypingPace(Reader read, Clock clock, std::function<bool()> stopped)
    : read_(std::move(read)), clock_(std::move(clock)), stopped_(std::move(stopped)) {
    const auto queues = read_();
    if (!queues) {
        loseSight();
        return;
    }
    for (const auto& queue : *queues)
        queuedAtStart_[queue.inode] = queue.queued;
}

void TypingPace::loseSight() {
    watching_ = false;
    qCWarning(waylandLog) << "typing at a fixed pace: the desktop's queues towards programs are out of sight";
}

bool TypingPace::awaitRoom() {
    if (!watching_) {
        clock_.pause(kBlindPause);
        return true;
    }
    // A queue that was this full before we began holds no keys of ours: a program that stopped
    // reading long ago must not hold up the text.
    const auto grewFull = [this](const ClientQueue& queue) {
        const auto start = queuedAtStart_.find(queue.inode);
        // A queue that appeared after the start has no baseline and counts as grown. With a
        // capacity of 1000 and 600 queued at the start, 600 now holds nothing up, but 601 does.
        const bool grew = start == queuedAtStart_.end() || queue.queued > start->second;
        return grew && queue.queued > queue.capacity / 2;
    };
    auto lowest = std::numeric_limits<std::uint32_t>::max();
    auto lastProgress = clock_.now();
    for (;;) {
        const auto queues = read_();
        if (!queues) {
            loseSight();
            clock_.pause(kBlindPause);
            return true;
        }
        std::optional<std::uint32_t> fullest;
        for (const auto& queue : *queues) {
            if (grewFull(queue) && (!fullest || queue.queued > *fullest)) fullest = queue.queued;
        }
        if (!fullest || (stopped_ && stopped_())) return true;
        const auto now = clock_.now();
        // Progress means a new low of the fullest queue within this call, so one that drains a
        // little and refills to its old level still runs into kStallBound.
        if (*fullest < lowest) {
            lowest = *fullest;
            lastProgress = now;
        } else if (now - lastProgress >= kStallBound) {
            qCWarning(waylandLog) << "a program has read no keys for" << kStallBound.count()
                                  << "seconds; the rest of the text is not typed";
            return false;
        }
        clock_.pause(kPoll);
        waited_ += kPoll;
    }
}

}  // namespace quillon::wayland
