#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>
#include <QWidget>

#include "fake_portal_bus.h"
#include "hotkey/wayland/portal_hotkeys.h"
#include "hotkey/wayland/portal_keyboard.h"
#include "hotkey/wayland/portal_shortcuts.h"
#include "hotkey/wayland/picker_request.h"
#include "hotkey/wayland/wayland_desktop.h"

namespace quillon::wayland {
namespace {

using test::FakePortalBus;

TEST(PreferredTriggerTest, WindowsKeyCodesBecomeTheDesktopsNotation) {
    struct Case {
        quint32 modifiers;
        quint32 virtualKey;
        const char* trigger;
    };
    const Case cases[] = {
        {Modifier::Control, 'K', "CTRL+k"},
        {Modifier::Control, '5', "CTRL+5"},
        {Modifier::Control, 0x70, "CTRL+F1"},
        {Modifier::Control, 0x87, "CTRL+F24"},
        {Modifier::Control, 0x60, "CTRL+KP_0"},
        {Modifier::Control, 0x20, "CTRL+space"},
        {Modifier::Control | Modifier::Alt | Modifier::Shift, 'T', "CTRL+ALT+SHIFT+t"},
        // The punctuation keys differ from layout to layout, and code 0 is no key at all: the
        // user chooses in the desktop's dialog.
        {Modifier::Control, 0xBA, ""},
        {Modifier::Control, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preferredTrigger(c.modifiers, c.virtualKey), QString::fromLatin1(c.trigger))
            << "virtual key " << c.virtualKey;
}

class RecordingWindow : public QWidget, public HotKeyReceiver {
public:
    void WMHotKey(quint16 id) override { presses.push_back(id); }
    std::vector<quint16> presses;
};

// The configured Ctrl+key is proposed to the desktop; the desktop's Activated signal is a press
// of that hotkey. A window that only reserves keys asks the desktop for nothing.
TEST(PortalHotkeysTest, TheHotkeyIsProposedAndEachActivationIsAPress) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    PortalHotkeys hotkeys(std::make_unique<PortalShortcuts>(bus.connection()));
    QSignalSpy answered(&hotkeys.shortcuts(), &PortalShortcuts::bindAnswered);

    QWidget picker;
    EXPECT_FALSE(hotkeys.registerHotKey(&picker, hotkeys.hotKeyId(QStringLiteral("Hotkey1")), Modifier::Control, 'T'));
    RecordingWindow mainWindow;
    const quint16 id = 0x404B;
    ASSERT_TRUE(hotkeys.registerHotKey(&mainWindow, id, Modifier::Control, 'K'));
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_TRUE(answered.first().first().toBool());

    const QString shortcutId = QStringLiteral("quillon-hotkey-%1").arg(id);
    EXPECT_EQ(bus.calls(),
              QStringList({QStringLiteral("GlobalShortcuts.CreateSession"),
                           QStringLiteral("GlobalShortcuts.BindShortcuts id=%1 description=Auswahl der Mustertexte "
                                          "öffnen preferred_trigger=CTRL+k")
                               .arg(shortcutId)}));

    bus.control(QStringLiteral("Activate"), {QStringLiteral("some-other-shortcut")});
    bus.control(QStringLiteral("Activate"), {shortcutId});
    bus.control(QStringLiteral("Activate"), {shortcutId});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.presses.size() == 2; }, 5000));
    EXPECT_EQ(mainWindow.presses, (std::vector<quint16>{id, id}));
    EXPECT_TRUE(hotkeys.wayInForce().contains(QStringLiteral("vorgeschlagen: Strg+K"))) << hotkeys.wayInForce().toStdString();
}

// Without a virtual keyboard (no Wayland display here) the portal's keyboard types where the
// portal offers one; the hotkey is "quillon --picker" always, and the portal's shortcut besides
// where offered.
class WaylandChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    QString socketName() const { return folder.filePath(QStringLiteral("picker.sock")); }
    QString tokenFile() const { return folder.filePath(kRestoreTokenFileName); }

    QTemporaryDir folder;
};

TEST_F(WaylandChoiceTest, ThePortalTypesAndBindsWhereItOffersBoth) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    const KeyboardChoice keyboard = chooseKeyboard(bus.connection(), tokenFile());
    EXPECT_NE(dynamic_cast<PortalKeyboard*>(keyboard.output.get()), nullptr);
    EXPECT_EQ(keyboard.missing.size(), 1);  // why the virtual keyboard is not used

    const auto hotkeys = chooseHotkeys(bus.connection(), socketName());
    const QString way = hotkeys->wayInForce();
    EXPECT_TRUE(way.contains(QStringLiteral("Desktop-Portal"))) << way.toStdString();
    EXPECT_TRUE(way.contains(QStringLiteral("--picker"))) << way.toStdString();
}

TEST_F(WaylandChoiceTest, WithoutThePortalsInterfacesThereIsNoKeyboardAndOnlyThePickerCommand) {
    FakePortalBus bus({QStringLiteral("--no-remote-desktop"), QStringLiteral("--no-shortcuts")});
    ASSERT_TRUE(bus.ready());
    const KeyboardChoice keyboard = chooseKeyboard(bus.connection(), tokenFile());
    EXPECT_EQ(keyboard.output, nullptr);
    ASSERT_EQ(keyboard.missing.size(), 2);
    EXPECT_TRUE(keyboard.missing.at(1).contains(QStringLiteral("Desktop-Portal"))) << keyboard.missing.at(1).toStdString();

    const auto hotkeys = chooseHotkeys(bus.connection(), socketName());
    const QString way = hotkeys->wayInForce();
    EXPECT_FALSE(way.contains(QStringLiteral("Desktop-Portal"))) << way.toStdString();
    EXPECT_TRUE(way.contains(QStringLiteral("--picker"))) << way.toStdString();
}

// Both ways deliver a press: the portal's shortcut and "quillon --picker".
TEST_F(WaylandChoiceTest, APressByEitherWayReachesTheWindow) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    const auto hotkeys = chooseHotkeys(bus.connection(), socketName());
    RecordingWindow mainWindow;
    const quint16 id = 0x404B;
    ASSERT_TRUE(hotkeys->registerHotKey(&mainWindow, id, Modifier::Control, 'K'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.calls().filter(QStringLiteral("BindShortcuts")).size() == 1; }, 5000));

    bus.control(QStringLiteral("Activate"), {QStringLiteral("quillon-hotkey-%1").arg(id)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.presses.size() == 1; }, 5000));
    ASSERT_TRUE(PickerRequests::handToRunningInstance(socketName()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.presses.size() == 2; }, 5000));
    EXPECT_EQ(mainWindow.presses, (std::vector<quint16>{id, id}));
}

}  // namespace
}  // namespace quillon::wayland

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
