#pragma once

#include "hotkey/wayland/layout_key_plan.h"

struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;

namespace quillon::wayland {

// The user's keyboard as the desktop reports it to Quillon: a wl_keyboard of Quillon's own on the
// seat receives the keymap, and, while one of Quillon's windows has the focus (the picker, when
// the user clicks a snippet), the locked modifiers and the active group.
//
// It listens on Qt's own connection, on an event queue of its own, when Qt runs on Wayland: only
// there do the focus and with it the group reach it. Otherwise it opens a connection of its own
// (the keymap arrives, the group is taken as the first).
class UserKeymap : public KeymapSource {
public:
    UserKeymap();
    ~UserKeymap() override;
    UserKeymap(const UserKeymap&) = delete;
    UserKeymap& operator=(const UserKeymap&) = delete;

    // Takes in what the desktop has sent meanwhile, then answers.
    LiveKeymap current() override;

private:
    static void onGlobal(void* data, wl_registry* registry, unsigned name, const char* interface, unsigned version);
    static void onGlobalRemove(void* data, wl_registry* registry, unsigned name);
    static void onKeymap(void* data, wl_keyboard* keyboard, unsigned format, int fd, unsigned size);
    static void onModifiers(void* data, wl_keyboard* keyboard, unsigned serial, unsigned depressed,
                            unsigned latched, unsigned locked, unsigned group);
    bool roundtrip();
    void release();

    wl_display* display_ = nullptr;
    bool ownDisplay_ = false;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    LiveKeymap latest_;
};

}  // namespace quillon::wayland
