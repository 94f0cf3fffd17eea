// A Wayland program that stops reading in the middle of a text: one window, every character its
// keyboard receives appended to a file, and after a given number of characters a sleep during
// which its socket is not read at all (the desktop's queue towards it fills, as for a program
// that is busy). Once awake and through what piled up, it says "woke ..." on stderr. It exits 0
// once its window is closed, or 1 as soon as the desktop drops the connection: a program the
// desktop gave up on.
//   stalling_target OUTPUT-FILE STALL-AFTER-CHARACTERS STALL-MILLISECONDS
// OUTPUT-FILE.ready appears once the window has the keyboard focus.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "xdg-shell-client-protocol.h"

namespace {

// main owns the one instance and hands its address to each listener as user data. The handlers run
// only inside wl_display_dispatch and wl_display_roundtrip on the main thread, so the fields need
// no lock.
struct Target {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_buffer* buffer = nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    FILE* out = nullptr;
    std::string readyPath;
    long stallAfter = 0;
    long stallMilliseconds = 0;
    // Counts key presses that gave text, not bytes: a press that gives "ä" adds two bytes to the
    // file but one here.
    long received = 0;
    bool closed = false;
    // Set by onKey after the sleep and taken back by the loop in main, which makes the roundtrip
    // there rather than inside a handler.
    bool justWoke = false;
};

// Does not return, so callers use their results without a further check. Exit code 2 keeps a
// failed setup apart from the 1 that stands for a dropped connection.
void fail(const char* what) {
    std::fprintf(stderr, "stalling_target: %s\n", what);
    std::exit(2);
}

// Runs once per announced global during the first roundtrip in main, which then checks that the
// four needed ones were found. Of several seats the first is kept. The seat's version 4 is also
// the keyboard's, and the first to send the repeat info.
void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* t = static_cast<Target*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        t->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        t->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && t->seat == nullptr)
        t->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 4));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        t->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

// The answer goes out only while events are dispatched, so a ping that comes during the sleep
// stays unanswered until the program wakes.
void onPing(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }

// A plain white window of 320 x 200.
wl_buffer* whiteBuffer(wl_shm* shm) {
    // Four bytes a pixel: a row is 320 * 4 = 1280 bytes, the whole picture 1280 * 200 = 256000.
    constexpr int width = 320, height = 200, stride = width * 4, size = stride * height;
    const int fd = memfd_create("stalling-target", MFD_CLOEXEC);
    // A new memfd has length zero. Without the ftruncate the mapping would have no pages behind it
    // and the memset would end in SIGBUS.
    if (fd < 0 || ftruncate(fd, size) != 0) fail("no memory for the window");
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) fail("no memory for the window");
    std::memset(pixels, 0xff, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the desktop's side, and libwayland duplicates a
    // descriptor when it queues the request, so both pool and fd can go at once.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// xdg-shell allows a buffer only after the first configure has been acknowledged, hence ack,
// attach, commit in this order. The buffer is made on the first call and attached again on later
// ones.
void onSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* t = static_cast<Target*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (t->buffer == nullptr) t->buffer = whiteBuffer(t->shm);
    wl_surface_attach(t->surface, t->buffer, 0, 0);
    wl_surface_commit(t->surface);
}

// The proposed size is ignored: the window stays 320 x 200.
void onToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void onToplevelClose(void* data, xdg_toplevel*) { static_cast<Target*>(data)->closed = true; }
// This event and the next belong to later versions of xdg-shell than the version 1 bound in
// onGlobal. The handlers fill the listener's remaining slots.
void onToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void onToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

// May come again whenever the desktop changes the keymap. The new one is compiled before the old
// one is released, and the descriptor belongs to this handler, which closes it as soon as the
// mapping stands.
void onKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    auto* t = static_cast<Target*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) fail("a keymap of unknown format");
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) fail("the keymap cannot be read");
    xkb_keymap* keymap = xkb_keymap_new_from_string(t->context, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) fail("the keymap does not compile");
    // On the first keymap both pointers are null, which the unref functions accept. The new state
    // begins with no modifier held, until onModifiers reports them.
    xkb_state_unref(t->state);
    xkb_keymap_unref(t->keymap);
    t->keymap = keymap;
    t->state = xkb_state_new(keymap);
}

// The marker stays empty, its existence is the signal. Each further focus gain just writes it
// anew.
void onEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    auto* t = static_cast<Target*>(data);
    if (FILE* ready = std::fopen(t->readyPath.c_str(), "w")) std::fclose(ready);
}
void onLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}

// Turns a press into text with the state that onKeymap and onModifiers maintain. Releases are
// skipped, and a key held down counts once, since no repeats are generated here.
void onKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    auto* t = static_cast<Target*>(data);
    if (t->state == nullptr || state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    // XKB key codes are the evdev codes plus 8: Enter is 28 in evdev and 36 here.
    const xkb_keycode_t code = key + 8;
    std::array<char, 16> utf8{};
    // xkbcommon would give a carriage return for this key, while the file is to hold "\n".
    if (xkb_state_key_get_one_sym(t->state, code) == XKB_KEY_Return)
        utf8[0] = '\n';
    else
        xkb_state_key_get_utf8(t->state, code, utf8.data(), utf8.size());
    // Shift and other keys without text end here, so they neither reach the file nor bring the
    // stall nearer.
    if (utf8[0] == '\0') return;
    std::fputs(utf8.data(), t->out);
    // Flushed at each press, so that a reader of the file sees everything up to the stall while
    // the program sleeps.
    std::fflush(t->out);
    // Equality makes the stall happen once: with 3, the third character is written first, then the
    // sleep begins. With 0, which atol also gives for text that is no number, it never happens.
    if (++t->received == t->stallAfter) {
        std::this_thread::sleep_for(std::chrono::milliseconds(t->stallMilliseconds));
        t->justWoke = true;
    }
}

void onModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                 std::uint32_t locked, std::uint32_t group) {
    auto* t = static_cast<Target*>(data);
    // The group goes in as the locked layout, so group 1 selects the keymap's second layout.
    // Modifiers that come before a keymap have no state to change.
    if (t->state != nullptr) xkb_state_update_mask(t->state, depressed, latched, locked, 0, 0, group);
}
void onRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

void onCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* t = static_cast<Target*>(data);
    static const wl_keyboard_listener listener = {onKeymap, onEnter, onLeave, onKey, onModifiers, onRepeatInfo};
    // Capabilities can be announced repeatedly, and the null check keeps a second keyboard from
    // writing each character twice. The listener is static because libwayland keeps only its
    // address.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && t->keyboard == nullptr) {
        t->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(t->keyboard, &listener, t);
    }
}
void onSeatName(void*, wl_seat*, const char*) {}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT-FILE STALL-AFTER-CHARACTERS STALL-MILLISECONDS\n", argv[0]);
        return 2;
    }
    Target t;
    t.out = std::fopen(argv[1], "w");
    if (t.out == nullptr) fail("the output file cannot be written");
    t.readyPath = std::string(argv[1]) + ".ready";
    t.stallAfter = std::atol(argv[2]);
    t.stallMilliseconds = std::atol(argv[3]);

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) fail("no Wayland desktop");
    static const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &t);
    wl_display_roundtrip(display);
    if (t.compositor == nullptr || t.shm == nullptr || t.seat == nullptr || t.shell == nullptr)
        fail("the desktop lacks a compositor, shared memory, a seat or xdg-shell");

    static const xdg_wm_base_listener shellListener = {onPing};
    xdg_wm_base_add_listener(t.shell, &shellListener, &t);
    static const wl_seat_listener seatListener = {onCapabilities, onSeatName};
    wl_seat_add_listener(t.seat, &seatListener, &t);
    t.surface = wl_compositor_create_surface(t.compositor);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(t.shell, t.surface);
    static const xdg_surface_listener surfaceListener = {onSurfaceConfigure};
    xdg_surface_add_listener(surface, &surfaceListener, &t);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    static const xdg_toplevel_listener toplevelListener = {onToplevelConfigure, onToplevelClose, onToplevelBounds,
                                                               onToplevelCapabilities};
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &t);
    xdg_toplevel_set_title(toplevel, "Stalling target");
    xdg_toplevel_set_app_id(toplevel, "quillon-stalling");
    // This commit carries no buffer: it asks for the first configure, and only onSurfaceConfigure
    // then puts the window on the screen.
    wl_surface_commit(t.surface);

    while (!t.closed) {
        // Sends what is queued, then blocks until events arrive. A negative result means the
        // connection is gone, and the loop ends with closed still false unless a close came first.
        if (wl_display_dispatch(display) < 0) break;
        if (t.justWoke) {
            // Through everything that piled up meanwhile, and still heard by the desktop.
            t.justWoke = false;
            // The desktop answers in order, so its reply comes after all events queued before it.
            // Those may hold more keys: after a stall at 10 the count printed below can be far
            // higher.
            if (wl_display_roundtrip(display) < 0) break;
            std::fprintf(stderr, "woke after %ld characters, the connection kept\n", t.received);
        }
    }
    if (!t.closed) {
        std::fprintf(stderr, "stalling_target: the desktop dropped the connection after %ld characters\n",
                     t.received);
        return 1;
    }
    std::fclose(t.out);
    wl_display_disconnect(display);
    return 0;
}
