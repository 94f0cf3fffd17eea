#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstring>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>
#include <QWidget>

#include "fake_portal_bus.h"
#include "hotkey/wayland/portal_hotkeys.h"
#include "hotkey/wayland/portal_keyboard.h"
#include "hotkey/wayland/portal_shortcuts.h"
#include "desktop/start_requests.h"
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

// The settings window names the keys the desktop bound in one notation, whichever desktop.
TEST(ReadableDesktopKeysTest, GnomesAcceleratorsReadAsKdesKeys) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+K", "Ctrl+K"},
        {"Press <Control>k", "Ctrl+K"},
        {"Press <Control><Shift>F5", "Ctrl+Shift+F5"},
        {"Press <Control>space", "Ctrl+space"},
        {"", ""},
    };
    for (const auto& [desktop, shown] : cases)
        EXPECT_EQ(readableDesktopKeys(QString::fromLatin1(desktop)), QString::fromLatin1(shown)) << desktop;
}

class RecordingWindow : public QWidget, public HotKeyReceiver {
public:
    void WMHotKey(quint16 id) override { presses.push_back(id); }
    std::vector<quint16> presses;
};

// The portal's hotkeys on a fake portal started with OPTIONS, for a main window that asks for
// Ctrl+K.
struct CtrlKOnFakePortal {
    static constexpr quint16 kId = 0x404B;

    explicit CtrlKOnFakePortal(const QStringList& options)
        : bus(options),
          hotkeys(std::make_unique<PortalShortcuts>(bus.connection())),
          answered(&hotkeys.shortcuts(), &PortalShortcuts::bindAnswered) {}

    // Asks for Ctrl+K; true once the desktop has answered.
    bool bind() { return bus.ready() && hotkeys.registerHotKey(&mainWindow, kId, Modifier::Control, 'K') && answered.wait(5000); }

    FakePortalBus bus;
    PortalHotkeys hotkeys;
    QSignalSpy answered;
    RecordingWindow mainWindow;
};

TEST(DesktopServesShortcutsTest, GnomeBefore48IsLeftOut) {
    struct Case {
        const char* desktops;
        const char* shellVersion;
        bool serves;
    };
    const Case cases[] = {
        {"KDE", "", true},
        {"sway", "", true},
        {"GNOME", "43.9", false},
        {"ubuntu:GNOME", "46.0", false},
        {"gnome", "47.2", false},
        {"GNOME", "48.1", true},
        {"GNOME", "", true},  // version unknown: the portal is trusted
        {"GNOME-Flashback:GNOME", "43.9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopServesShortcuts(QString::fromLatin1(c.desktops), QString::fromLatin1(c.shellVersion)), c.serves)
            << c.desktops << " " << c.shellVersion;
}

const QString kShortcutDescription = QStringLiteral("description=Auswahl der Mustertexte öffnen");

QString shortcutEntry(quint16 id, const QString& trigger) {
    QString entry = QStringLiteral("id=quillon-hotkey-%1 %2").arg(id).arg(kShortcutDescription);
    if (!trigger.isEmpty())
        entry += QStringLiteral(" preferred_trigger=") + trigger;
    return entry;
}

QString createSessionCall(const QString& entries) {
    return QStringLiteral("GlobalShortcuts.CreateSession session_handle_token=quillon shortcuts: ") + entries;
}

// The configured Ctrl+key is proposed to the desktop, with the session and again with
// BindShortcuts where the desktop did not bind it with the session; the desktop's Activated
// signal is a press of that hotkey. A window that only reserves keys asks the desktop for nothing.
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
    EXPECT_TRUE(hotkeys.wayInForce().contains(QStringLiteral("vorgeschlagen: Strg+K"))) << hotkeys.wayInForce().toStdString();
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_TRUE(answered.first().first().toBool());

    const QString entry = shortcutEntry(id, QStringLiteral("CTRL+k"));
    EXPECT_EQ(bus.calls(), QStringList({createSessionCall(entry), QStringLiteral("GlobalShortcuts.ListShortcuts"),
                                        QStringLiteral("GlobalShortcuts.BindShortcuts ") + entry}));
    EXPECT_EQ(hotkeys.wayInForce(), QStringLiteral("Hotkey über das Desktop-Portal: Ctrl+K (vom Desktop eingerichtet, "
                                                   "in seinen Einstellungen änderbar)."));

    const QString shortcutId = QStringLiteral("quillon-hotkey-%1").arg(id);
    bus.control(QStringLiteral("Activate"), {QStringLiteral("some-other-shortcut")});
    bus.control(QStringLiteral("Activate"), {shortcutId});
    bus.control(QStringLiteral("Activate"), {shortcutId});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.presses.size() == 2; }, 5000));
    EXPECT_EQ(mainWindow.presses, (std::vector<quint16>{id, id}));

    // The same hotkey with another key replaces its shortcut instead of adding a second one.
    ASSERT_TRUE(hotkeys.registerHotKey(&mainWindow, id, Modifier::Control, 'J'));
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_EQ(bus.calls().last(), QStringLiteral("GlobalShortcuts.BindShortcuts ") + shortcutEntry(id, QStringLiteral("CTRL+j")));
    EXPECT_TRUE(hotkeys.wayInForce().contains(QStringLiteral("Ctrl+J"))) << hotkeys.wayInForce().toStdString();
}

// A desktop that binds what comes with CreateSession lists the shortcut at once. KDE Plasma 5.27 to
// 6.6 are done then, and their BindShortcuts would open the system settings at every start: on their
// portal (before version 2) it is not called. A portal of version 2 lists a shortcut granted in an
// earlier session but passes on its presses only once the new session has bound it (Plasma 6.7):
// there the session binds it all the same.
TEST(PortalHotkeysTest, AShortcutListedWithTheSessionIsBoundAgainOnlyOnAPortalOfVersion2) {
    for (const char* version : {"1", "2"}) {
        SCOPED_TRACE(version);
        CtrlKOnFakePortal portal({QStringLiteral("--shortcuts-from-session"), QStringLiteral("--shortcuts-version"),
                                  QString::fromLatin1(version)});
        ASSERT_TRUE(portal.bind());
        EXPECT_TRUE(portal.answered.first().first().toBool());
        const QString entry = shortcutEntry(CtrlKOnFakePortal::kId, QStringLiteral("CTRL+k"));
        QStringList calls{createSessionCall(entry), QStringLiteral("GlobalShortcuts.ListShortcuts")};
        if (std::strcmp(version, "2") == 0)
            calls << QStringLiteral("GlobalShortcuts.BindShortcuts ") + entry;
        EXPECT_EQ(portal.bus.calls(), calls);
        EXPECT_EQ(portal.hotkeys.wayInForce(), QStringLiteral("Hotkey über das Desktop-Portal: Ctrl+K (vom Desktop "
                                                              "eingerichtet, in seinen Einstellungen änderbar)."));

        portal.bus.control(QStringLiteral("Activate"), {QStringLiteral("quillon-hotkey-%1").arg(CtrlKOnFakePortal::kId)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.mainWindow.presses.size() == 1; }, 5000));
    }
}

// The desktop's list decides whether the hotkey is bound, not BindShortcuts' answer code: GNOME
// 48.0's portal answers 2 for a bind the user confirmed. A cancelled bind stays unbound.
TEST(PortalHotkeysTest, TheDesktopsListDecidesWhatIsBound) {
    struct Case {
        const char* option;
        bool bound;
        const char* way;
    };
    const Case cases[] = {
        {"--bind-response=2", true,
         "Hotkey über das Desktop-Portal: Ctrl+K (vom Desktop eingerichtet, in seinen Einstellungen änderbar)."},
        {"--refuse-bind", false, "Hotkey über das Desktop-Portal: vom Desktop nicht eingerichtet."},
    };
    for (const Case& c : cases) {
        CtrlKOnFakePortal portal({QString::fromLatin1(c.option)});
        ASSERT_TRUE(portal.bind()) << c.option;
        EXPECT_EQ(portal.answered.first().first().toBool(), c.bound) << c.option;
        const QString entry = shortcutEntry(CtrlKOnFakePortal::kId, QStringLiteral("CTRL+k"));
        EXPECT_EQ(portal.bus.calls(),
                  QStringList({createSessionCall(entry), QStringLiteral("GlobalShortcuts.ListShortcuts"),
                               QStringLiteral("GlobalShortcuts.BindShortcuts ") + entry,
                               QStringLiteral("GlobalShortcuts.ListShortcuts")}))
            << c.option;
        EXPECT_EQ(portal.hotkeys.wayInForce(), QString::fromUtf8(c.way)) << c.option;
    }
}

// A key without a trigger the desktop understands is bound without keys: the line says so, and
// that the user picks them in the desktop's settings.
TEST(PortalHotkeysTest, AShortcutBoundWithoutKeysIsNamedSo) {
    FakePortalBus bus({QStringLiteral("--shortcuts-from-session")});
    ASSERT_TRUE(bus.ready());
    PortalHotkeys hotkeys(std::make_unique<PortalShortcuts>(bus.connection()));
    QSignalSpy answered(&hotkeys.shortcuts(), &PortalShortcuts::bindAnswered);
    RecordingWindow mainWindow;
    ASSERT_TRUE(hotkeys.registerHotKey(&mainWindow, 0x40BA, Modifier::Control, 0xBA));
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_EQ(hotkeys.wayInForce(), QStringLiteral("Hotkey über das Desktop-Portal: vom Desktop eingerichtet, noch ohne "
                                                   "Tasten (in seinen Einstellungen wählbar)."));
}

// A portal that has not yet seen the menu entry written at this start refuses the session for want
// of an app id: it is asked for again on new connections that register the app id first, until
// the portal takes it. Where it never does, the tries end and the user is told.
TEST(PortalHotkeysTest, ASessionRefusedForWantOfAnAppIdIsAskedForAgainOnARegisteredConnection) {
    const QString appId = QStringLiteral("example.quillon.Quillon");
    const QString refused = QStringLiteral("GlobalShortcuts.CreateSession refused: no app id");
    const QString notFound = QStringLiteral("HostRegistry.Register %1 refused: app info not found").arg(appId);
    const QString entry = shortcutEntry(CtrlKOnFakePortal::kId, QStringLiteral("CTRL+k"));
    struct Case {
        const char* missing;  // Register calls the portal refuses
        QStringList calls;
        bool bound;
    };
    const Case cases[] = {
        {"1",
         {refused, notFound, QStringLiteral("HostRegistry.Register ") + appId, createSessionCall(entry),
          QStringLiteral("GlobalShortcuts.ListShortcuts"), QStringLiteral("GlobalShortcuts.BindShortcuts ") + entry},
         true},
        {"99", QStringList{refused} + QStringList(5, notFound), false},
    };
    for (const Case& c : cases) {
        FakePortalBus bus({QStringLiteral("--registry"), QStringLiteral("--app-id-required"),
                           QStringLiteral("--app-info-missing"), QString::fromLatin1(c.missing)});
        ASSERT_TRUE(bus.ready());
        PortalHotkeys hotkeys(std::make_unique<PortalShortcuts>(
                bus.connection(), AppIdRetry{appId, [&bus] { return bus.newConnection(); }}));
        QStringList told;
        hotkeys.tellLaterRefusal([&told](const QString& text) { told << text; });
        QSignalSpy answered(&hotkeys.shortcuts(), &PortalShortcuts::bindAnswered);
        RecordingWindow mainWindow;
        ASSERT_TRUE(hotkeys.registerHotKey(&mainWindow, CtrlKOnFakePortal::kId, Modifier::Control, 'K'));
        ASSERT_TRUE(answered.wait(15000)) << c.missing;
        EXPECT_EQ(answered.first().first().toBool(), c.bound) << c.missing;
        EXPECT_EQ(bus.calls(), c.calls) << c.missing;
        if (c.bound) {
            EXPECT_TRUE(told.isEmpty());
            bus.control(QStringLiteral("Activate"), {QStringLiteral("quillon-hotkey-%1").arg(CtrlKOnFakePortal::kId)});
            ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.presses.size() == 1; }, 5000));
        } else {
            EXPECT_EQ(told, QStringList{QStringLiteral(
                                    "Der Hotkey Strg+K ließ sich beim Desktop nicht einrichten: Das Desktop-Portal hat "
                                    "den Menüeintrag von Quillon nicht rechtzeitig gefunden. Bis zum nächsten Start von "
                                    "Quillon bewirkt der Hotkey nichts.\n\nAbhilfe: Quillon beenden und neu starten.")});
            EXPECT_EQ(hotkeys.wayInForce(), QStringLiteral("Hotkey über das Desktop-Portal: vom Desktop nicht eingerichtet."));
        }
    }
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
    StartRequests laterStarts{socketName()};
};

TEST_F(WaylandChoiceTest, ThePortalTypesAndBindsWhereItOffersBoth) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    const KeyboardChoice keyboard = chooseKeyboard(bus.connection(), tokenFile());
    EXPECT_NE(dynamic_cast<PortalKeyboard*>(keyboard.output.get()), nullptr);
    EXPECT_EQ(keyboard.missing.size(), 1);  // why the virtual keyboard is not used

    const auto hotkeys = chooseHotkeys(bus.connection(), QString(), laterStarts);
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

    const auto hotkeys = chooseHotkeys(bus.connection(), QString(), laterStarts);
    const QString way = hotkeys->wayInForce();
    EXPECT_FALSE(way.contains(QStringLiteral("Desktop-Portal"))) << way.toStdString();
    EXPECT_TRUE(way.contains(QStringLiteral("--picker"))) << way.toStdString();
}

// The program introduces itself to the portal by its app id before anything else: a portal
// that has seen any other call from the connection (a property read included) refuses the id.
// Where the portal has no registry (before 1.19) the program goes on as before.
TEST_F(WaylandChoiceTest, TheAppIdIsRegisteredBeforeAnyOtherPortalCall) {
    for (const bool registry : {true, false}) {
        FakePortalBus bus(registry ? QStringList{QStringLiteral("--registry")} : QStringList{});
        ASSERT_TRUE(bus.ready());
        const auto desktop = createWaylandDesktop(bus.connection(), folder.path() + QLatin1Char('/'),
                                                  QStringLiteral("org.example.Quillon"), laterStarts);
        EXPECT_TRUE(desktop->missingForTyping().isEmpty()) << registry;
        const QStringList calls = bus.calls();
        if (registry) {
            ASSERT_FALSE(calls.isEmpty());
            EXPECT_EQ(calls.first(), QStringLiteral("HostRegistry.Register org.example.Quillon"));
        }
        EXPECT_TRUE(calls.filter(QStringLiteral("refused")).isEmpty()) << calls.join('\n').toStdString();
    }
}

// Both ways deliver a press: the portal's shortcut and "quillon --picker".
TEST_F(WaylandChoiceTest, APressByEitherWayReachesTheWindow) {
    FakePortalBus bus;
    ASSERT_TRUE(bus.ready());
    const auto hotkeys = chooseHotkeys(bus.connection(), QString(), laterStarts);
    RecordingWindow mainWindow;
    const quint16 id = 0x404B;
    ASSERT_TRUE(hotkeys->registerHotKey(&mainWindow, id, Modifier::Control, 'K'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.calls().filter(QStringLiteral("BindShortcuts")).size() == 1; }, 5000));

    bus.control(QStringLiteral("Activate"), {QStringLiteral("quillon-hotkey-%1").arg(id)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.presses.size() == 1; }, 5000));
    ASSERT_TRUE(laterStarts.listen());
    ASSERT_TRUE(StartRequests::handToRunningInstance(socketName(), StartRequests::Request::Picker));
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
