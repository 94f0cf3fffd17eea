#include <libei.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "hotkey/wayland/eis_keys.h"
#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

namespace {

using Clock = std::chrono::steady_clock;

// How long the desktop may take to offer its keyboard, and to answer a round trip. Both take
// milliseconds; the bound is for a desktop that hangs or a loaded machine.
constexpr std::chrono::seconds kAnswerBound{10};

// Returns an empty string when there is no XKB keymap or it cannot be mapped; a size of 0 ends
// there too, because mmap refuses it.
std::string keymapText(ei_keymap* keymap) {
    if (!keymap || ei_keymap_get_type(keymap) != EI_KEYMAP_TYPE_XKB)
        return {};
    const std::size_t size = ei_keymap_get_size(keymap);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, ei_keymap_get_fd(keymap), 0);
    if (mapped == MAP_FAILED)
        return {};
    std::string text(static_cast<const char*>(mapped), size);
    munmap(mapped, size);
    // XKB text keymaps come with their terminating NUL.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// libei's sender side with one keyboard: the first keyboard the desktop's seat offers.
class LibeiKeys : public EisKeys {
public:
    // Takes fd over; throws EisError when libei has no context for it.
    explicit LibeiKeys(int fd) : ei_(ei_new_sender(nullptr)) {
        // A constructor that throws gets no destructor call, so the descriptor has to be closed
        // here.
        if (!ei_) {
            close(fd);
            throw EisError("libei: no context");
        }
        ei_configure_name(ei_, "Quillon");
        // The error is kept, not thrown: a throw here would skip the destructor and leak ei_.
        // waitForKeyboard reports it once the object is complete.
        setupError_ = ei_setup_backend_fd(ei_, fd);
    }

    // The seat's keyboard, bound and ready to emulate keys.
    void waitForKeyboard() {
        if (setupError_ != 0)
            throw EisError("libei: the EIS socket was refused: " + std::to_string(-setupError_));
        waitFor("a keyboard", [this] { return emulating_; });
    }

    ~LibeiKeys() override {
        dropMarks();
        if (keyboard_) {
            if (emulating_)
                ei_device_stop_emulating(keyboard_);
            ei_device_unref(keyboard_);
        }
        if (seat_)
            ei_seat_unref(seat_);
        if (ping_)
            ei_ping_unref(ping_);
        ei_unref(ei_);
    }

    LibeiKeys(const LibeiKeys&) = delete;
    LibeiKeys& operator=(const LibeiKeys&) = delete;

    std::string keymap() override { return keymap_; }
    std::optional<std::uint32_t> group() override { return group_; }

    void startCounting() override {
        dispatch();
        if (keyboardRemoved())
            waitForNewKeyboard();
        dropMarks();
        marked_ = reached_ = 0;
    }

    void send(const KeyCodeEvent& event) override {
        // The desktop's answers (a pause, the end) arrive without being waited for.
        dispatch();
        // Removed or paused: the key goes nowhere, and keyboardRemoved says from where.
        if (removedAt_)
            return;
        if (!emulating_)
            throw EisError("libei: the desktop took the keyboard away");
        ei_device_keyboard_key(keyboard_, event.evdevCode, event.pressed);
        ei_device_frame(keyboard_, ei_now(ei_));
    }

    // A round trip per character: the desktop answers each once it has handled the keys before it,
    // so the answers that come before the news of a removed keyboard count the characters that
    // reached it.
    void markCharacter() override {
        if (removedAt_)
            return;
        ++marked_;
        struct ei_ping* mark = ei_new_ping(ei_);
        ei_ping(mark);
        marks_.push_back({mark, marked_});
    }

    void waitUntilTaken() override {
        // handle compares pongs with the newest ping only, so the one from an earlier call can be
        // dropped.
        if (ping_)
            ei_ping_unref(ping_);
        ping_ = ei_new_ping(ei_);
        ei_ping(ping_);
        // Cleared before waitFor dispatches anything; a true left from the previous round trip
        // would end the wait at once.
        ponged_ = false;
        waitFor("the answer to a round trip", [this] { return ponged_; });
    }

    void waitUntilAnswered(std::size_t unanswered) override {
        waitFor("the answer to a character", [this, unanswered] { return removedAt_ || marks_.size() <= unanswered; });
    }

    std::size_t charactersMarked() override { return marked_; }

    std::optional<std::size_t> keyboardRemoved() override {
        const std::optional<std::size_t> reached = removedAt_;
        if (reached)
            marked_ = reached_ = *reached;
        return reached;
    }

    void waitForNewKeyboard() override {
        waitFor("a new keyboard", [this] { return emulating_; });
        qCInfo(waylandLog) << "libei: the desktop's keyboard takes keys again";
        removedAt_.reset();
    }

private:
    template <typename Done>
    void waitFor(const char* what, Done done) {
        // One deadline covers the whole wait, so unrelated events that wake the poll do not extend
        // it.
        const auto deadline = Clock::now() + kAnswerBound;
        dispatch();
        // libei answers a round trip by itself when the connection ends: the end counts first.
        while (ended_ || !done()) {
            if (ended_)
                throw EisError(std::string("libei: the desktop ended the connection while waiting for ") + what);
            // The cast drops fractions: 0.4 ms left counts as 0 and is a timeout. This also keeps
            // a negative value from poll, which would wait without limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                throw EisError(std::string("libei: no ") + what + " from the desktop in time");
            pollfd readable{ei_get_fd(ei_), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(left.count()));
            dispatch();
        }
    }

    void dispatch() {
        ei_dispatch(ei_);
        // Each event is released right after handle returns, so whatever handle keeps needs a
        // reference of its own.
        while (ei_event* event = ei_get_event(ei_)) {
            handle(event);
            ei_event_unref(event);
        }
    }

    void dropMarks() {
        for (const auto& [mark, count] : marks_)
            ei_ping_unref(mark);
        marks_.clear();
    }

    void handle(ei_event* event) {
        switch (ei_event_get_type(event)) {
        case EI_EVENT_DISCONNECT:
            qCInfo(waylandLog) << "libei: the desktop ended the EIS connection";
            ended_ = true;
            emulating_ = false;
            break;
        case EI_EVENT_SEAT_ADDED:
            if (!seat_) {
                seat_ = ei_seat_ref(ei_event_get_seat(event));
                ei_seat_bind_capabilities(seat_, EI_DEVICE_CAP_KEYBOARD, nullptr);
            }
            break;
        case EI_EVENT_DEVICE_ADDED: {
            ei_device* device = ei_event_get_device(event);
            if (!keyboard_ && ei_device_has_capability(device, EI_DEVICE_CAP_KEYBOARD)) {
                keyboard_ = ei_device_ref(device);
                keymap_ = keymapText(ei_device_keyboard_get_keymap(device));
                group_.reset();
            }
            break;
        }
        case EI_EVENT_DEVICE_RESUMED:
            if (ei_event_get_device(event) == keyboard_ && !emulating_) {
                ei_device_start_emulating(keyboard_, ++sequence_);
                emulating_ = true;
            }
            break;
        case EI_EVENT_DEVICE_PAUSED:
        case EI_EVENT_DEVICE_REMOVED:
            if (ei_event_get_device(event) == keyboard_) {
                const bool removed = ei_event_get_type(event) == EI_EVENT_DEVICE_REMOVED;
                qCInfo(waylandLog) << "libei: the desktop" << (removed ? "removed" : "paused") << "the keyboard after"
                                   << reached_ << "of" << marked_ << "characters";
                // The answers still to come are for keys that went nowhere.
                if (emulating_ || removed)
                    removedAt_ = removedAt_.value_or(reached_);
                dropMarks();
                emulating_ = false;
                if (removed) {
                    ei_device_unref(keyboard_);
                    keyboard_ = nullptr;
                }
            }
            break;
        case EI_EVENT_KEYBOARD_MODIFIERS:
            if (ei_event_get_device(event) == keyboard_)
                group_ = ei_event_keyboard_get_xkb_group(event);
            break;
        case EI_EVENT_PONG: {
            struct ei_ping* answered = ei_event_pong_get_ping(event);
            if (answered == ping_)
                ponged_ = true;
            // The desktop answers in order.
            while (!marks_.empty()) {
                const auto [mark, count] = marks_.front();
                marks_.pop_front();
                ei_ping_unref(mark);
                if (mark == answered) {
                    reached_ = count;
                    break;
                }
            }
            break;
        }
        default:
            break;
        }
    }

    ei* ei_;
    ei_seat* seat_ = nullptr;
    ei_device* keyboard_ = nullptr;
    struct ei_ping* ping_ = nullptr;
    std::string keymap_;
    std::optional<std::uint32_t> group_;
    // The round trips of the characters marked and not yet answered, with their counts.
    std::deque<std::pair<struct ei_ping*, std::size_t>> marks_;
    std::size_t marked_ = 0;
    std::size_t reached_ = 0;                 // characters answered while the keyboard was there
    std::optional<std::size_t> removedAt_;  // reached_ when the desktop removed the keyboard
    std::uint32_t sequence_ = 0;
    int setupError_ = 0;
    bool emulating_ = false;
    bool ponged_ = false;
    bool ended_ = false;
};

}  // namespace

EisConnector eisConnectorOfBuild() {
    return [](int fd) -> std::unique_ptr<EisKeys> {
        // When the wait throws, the unique_ptr destroys the object and so releases the libei
        // context.
        auto keys = std::make_unique<LibeiKeys>(fd);
        keys->waitForKeyboard();
        return keys;
    };
}

}  // namespace quillon::wayland
