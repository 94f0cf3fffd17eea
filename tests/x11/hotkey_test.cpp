#include <xkbcommon/xkbcommon-keysyms.h>

#include "hotkey/x11/hotkey_grabs.h"
#include "hotkey/x11/keymap.h"
#include "hotkey/x11/x11_desktop.h"
#include "x11_fixture.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace quillon::testing {
namespace {

constexpr std::uint16_t kLock = 2;      // LockMask
constexpr std::uint16_t kNumLock = 16;  // Mod2Mask, NumLock on Xvfb's keymaps

class HotKeys : public X11Test {
protected:
    // Types a sentinel into the xterm and waits until it has arrived: everything sent before it
    // has been handled by then.
    QByteArray xtermBytesAfterSentinel(const QString& file) {
        session().xdotool({QStringLiteral("key"), QStringLiteral("x")});
        waitUntil([&] { return fileContent(file).endsWith('x'); });
        return fileContent(file);
    }
};

TEST_F(HotKeys, GrabbedCombinationReachesTheHandlerWithItsIdAndNotTheFocusedProgram) {
    const QString out = path(QStringLiteral("xterm.out"));
    session().startXterm(QStringLiteral("Ziel"), out);
    HotKeyWindow window;
    ASSERT_TRUE(desktop().hotkeys().registerHotKey(&window, 0xC001, Modifier::Control, 0x4B));
    ASSERT_TRUE(desktop().hotkeys().registerHotKey(&window, 0xC002, Modifier::Control, 0x4A));

    session().xdotool({QStringLiteral("key"), QStringLiteral("ctrl+k")});
    ASSERT_TRUE(waitUntil([&] { return window.received.size() == 1; }));
    EXPECT_EQ(window.received[0], 0xC001);

    // With CapsLock on the combination still counts.
    session().xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("ctrl+j"),
                       QStringLiteral("Caps_Lock")});
    ASSERT_TRUE(waitUntil([&] { return window.received.size() >= 2; }));
    EXPECT_EQ(window.received, (std::vector<quint16>{0xC001, 0xC002}));

    // Ctrl+K never reached the terminal (it would have written 0x0B); Ctrl+L, not ours, does.
    session().xdotool({QStringLiteral("key"), QStringLiteral("ctrl+l")});
    EXPECT_EQ(xtermBytesAfterSentinel(out), QByteArray("\x0cx"));
}

TEST_F(HotKeys, CombinationHeldByAnotherClientFailsAndLeavesNothingGrabbed) {
    const std::uint8_t l = session().keycodeOf(XKB_KEY_l);
    // The other program holds only the NumLock variant: our grab gets part way, then fails.
    ASSERT_TRUE(session().grabKey(l, kNumLock));
    HotKeyWindow window;
    EXPECT_FALSE(desktop().hotkeys().registerHotKey(&window, 1, Modifier::Control, 0x4C));
    for (std::uint16_t state : {std::uint16_t(0), kLock, std::uint16_t(kLock | kNumLock)}) {
        EXPECT_TRUE(session().grabKey(l, state)) << state;
        session().ungrabKey(l, state);
    }
    session().ungrabKey(l, kNumLock);
    // Free again, the combination can be registered, once.
    EXPECT_TRUE(desktop().hotkeys().registerHotKey(&window, 1, Modifier::Control, 0x4C));
    EXPECT_FALSE(desktop().hotkeys().registerHotKey(&window, 2, Modifier::Control, 0x4C));
    EXPECT_FALSE(session().grabKey(l, 0));
}

TEST_F(HotKeys, AfterALayoutChangeTheHotkeyIsGrabbedOnItsNewKey) {
    const QString out = path(QStringLiteral("xterm.out"));
    session().startXterm(QStringLiteral("Ziel"), out);
    HotKeyWindow window;
    ASSERT_TRUE(desktop().hotkeys().registerHotKey(&window, 7, Modifier::Control, 0x5A));  // Ctrl+Z
    const std::uint8_t usZ = session().keycodeOf(XKB_KEY_z);

    session().setLayout(QStringLiteral("de"));  // Z and Y swap places
    const std::uint8_t deZ = session().keycodeOf(XKB_KEY_z);
    ASSERT_NE(usZ, deZ);
    // Grabbed on the new key once someone else can no longer grab it there.
    ASSERT_TRUE(waitUntil([&] {
        const bool free = session().grabKey(deZ, 0);
        if (free)
            session().ungrabKey(deZ, 0);
        return !free;
    }));

    session().xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitUntil([&] { return !window.received.empty(); }));
    EXPECT_EQ(window.received, std::vector<quint16>{7});
    // The old key is Y now and belongs to the terminal again (Ctrl+Y is 0x19).
    session().xdotool({QStringLiteral("key"), QStringLiteral("ctrl+y")});
    EXPECT_EQ(xtermBytesAfterSentinel(out), QByteArray("\x19x"));
}

// Windows keeps a letter key's virtual-key code whatever the layout: on a layout without Latin
// letters, Ctrl+K is the key in the K position.
TEST_F(HotKeys, OnALayoutWithoutLatinLettersTheHotkeyIsTheKeyInItsPosition) {
    const struct {
        const char* layout;
        const char* keyInKPosition;
    } cases[] = {{"ru", "Cyrillic_el"}, {"gr", "Greek_kappa"}};
    const QString out = path(QStringLiteral("xterm.out"));
    session().startXterm(QStringLiteral("Ziel"), out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        session().setLayout(QString::fromLatin1(c.layout));
        HotKeyWindow window;
        ASSERT_TRUE(desktop().hotkeys().registerHotKey(&window, 3, Modifier::Control, 0x4B));
        session().xdotool({QStringLiteral("key"), QStringLiteral("ctrl+") + QString::fromLatin1(c.keyInKPosition)});
        ASSERT_TRUE(waitUntil([&] { return !window.received.empty(); }));
        EXPECT_EQ(window.received, std::vector<quint16>{3});
        // A fresh desktop layer for the next layout, so the combination is free again.
        installDesktop(std::make_unique<X11Desktop>());
    }
    // The key press never reached the terminal (Ctrl+K would have been 0x0B there).
    session().setLayout(QStringLiteral("us"));
    EXPECT_EQ(xtermBytesAfterSentinel(out), QByteArray("x"));
}

// Auto-repeat as the server reports it: more presses while the key is held (detectable
// auto-repeat), or a release and a press of the same instant (without it).
TEST_F(HotKeys, AHeldHotkeyIsOnePress) {
    auto* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto keymap = x11::Keymap::load(connection, xkb_x11_get_core_keyboard_device_id(connection), {});
    x11::HotKeyGrabs grabs(connection, root);
    HotKeyWindow window;
    ASSERT_TRUE(grabs.add(&window, 5, Modifier::Control, 0x4B, *keymap));

    const auto event = [&](std::uint8_t type, std::uint32_t time, std::uint16_t state) {
        xcb_key_press_event_t e{};
        e.response_type = type;
        e.detail = keymap->keycodeOf(0x4B);
        e.time = time;
        e.root = e.event = root;
        e.state = state;
        return grabs.handleKeyEvent(&e);
    };
    const std::uint16_t ctrl = XCB_MOD_MASK_CONTROL;
    EXPECT_TRUE(event(XCB_KEY_PRESS, 100, ctrl));
    EXPECT_TRUE(event(XCB_KEY_PRESS, 130, ctrl));
    EXPECT_TRUE(event(XCB_KEY_PRESS, 160, ctrl | kNumLock));
    EXPECT_TRUE(event(XCB_KEY_RELEASE, 190, ctrl));
    EXPECT_TRUE(event(XCB_KEY_PRESS, 190, ctrl));
    EXPECT_TRUE(event(XCB_KEY_RELEASE, 220, 0));  // Ctrl let go first
    EXPECT_TRUE(event(XCB_KEY_PRESS, 400, ctrl | kLock));
    EXPECT_FALSE(event(XCB_KEY_PRESS, 500, ctrl | XCB_MOD_MASK_SHIFT));  // another combination
    QCoreApplication::processEvents();
    EXPECT_EQ(window.received, (std::vector<quint16>{5, 5}));
}

}  // namespace
}  // namespace quillon::testing
