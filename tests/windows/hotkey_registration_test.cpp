/*
 * Checks which window gets a hotkey when the main window, the picker and the settings window ask
 * for overlapping combinations. A test first stores a key in the options file and starts the
 * program, then reads the attempts recorded by the fake desktop, refused ones included. The order
 * of those attempts matters, because the checks address them by index. The settings tests call the
 * registration directly and compare its text, the global values and the options in memory.
 */
#include <vector>

#include "data/code_page.h"
#include "data/options_record.h"
#include "hotkey/hotkey_values.h"
#include "hotkey/unit4.h"
#include "program_fixture.h"
#include "shell/program.h"
#include "shell/unit1.h"
#include "windows/unit3.h"

namespace quillon {
namespace {

class HotKeyRegistration : public ProgramTest {
protected:
    // The options file has to be in place before startProgram(), since the main window takes its
    // hotkey from it: 0x4B is stored as 0x404B, which is Form1->FHotKey afterwards.
    void startWithHotKey(quint16 vKey) {
        putStartFiles();
        TOptRecord stored{};
        stored.setHotKeyValue(0x4000 + vKey);
        stored.setVKey(vKey);
        putFile(QStringLiteral("Quillon.kfg"), QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));
        startProgram();
    }

    // Keeps the order of the attempts and includes failed ones, so callers check `succeeded`
    // themselves.
    std::vector<FakeDesktop::Registration> registrationsOf(QWidget* window) const {
        std::vector<FakeDesktop::Registration> found;
        for (const auto& r : fake->registrations)
            if (r.window == window)
                found.push_back(r);
        return found;
    }

    QString storedLabel() const {
        return CodePage::ansi().toUnicode(QByteArray::fromStdString(Options.hotKeyTextBytes()));
    }
};

TEST_F(HotKeyRegistration, ConfiguredKeyTOrEKeepsTheMainWindowsHotkeyAndThePickerLosesThatOne) {
    struct Case {
        quint16 vKey;
        bool pickerGetsT;
        bool pickerGetsE;
    };
    // Ctrl+T (0x54) and Ctrl+E (0x45) are the picker's own keys; with 0x4B nothing collides and
    // both of its attempts succeed.
    for (const Case& c : {Case{0x54, false, true}, Case{0x45, true, false}, Case{0x4B, true, true}}) {
        SCOPED_TRACE(c.vKey);
        startWithHotKey(c.vKey);

        const auto main = registrationsOf(Form1);
        ASSERT_EQ(main.size(), 1u);
        EXPECT_TRUE(main[0].succeeded);
        const auto picker = registrationsOf(Form4);
        ASSERT_EQ(picker.size(), 2u);
        EXPECT_EQ(picker[0].key, 0x54u);
        EXPECT_EQ(picker[0].modifiers, Modifier::Control);
        EXPECT_EQ(picker[0].id, desktop().hotkeys().hotKeyId(QStringLiteral("Hotkey1")));
        EXPECT_EQ(picker[0].succeeded, c.pickerGetsT);
        EXPECT_EQ(picker[1].key, 0x45u);
        EXPECT_EQ(picker[1].succeeded, c.pickerGetsE);
        // Holds the second id even in the round where registering Ctrl+E failed.
        EXPECT_EQ(Form4->FHotKey, desktop().hotkeys().hotKeyId(QStringLiteral("hotkey2")));
        // The configured key still reaches the main window.
        EXPECT_TRUE(fake->pressHotKey(Modifier::Control, c.vKey));
        destroyWindows();
        // Entries left from this round would be counted again if a new window got the address of
        // an old one.
        fake->registrations.clear();
    }
}

TEST_F(HotKeyRegistration, HotkeyRegistrierenRegistersTwiceAndSetsKeyLabelAndOptionsInMemory) {
    struct Case {
        quint16 value;
        HotKey first;
        QString label;
    };
    const Case cases[] = {
        {16468, {0x54, Modifier::Control}, QStringLiteral("(Strg+T)")},
        {0x4000 + 0x70, {0x70, Modifier::Control}, QStringLiteral("(Strg+F1)")},
        {0x8000 + 0x4B, {0x4B, Modifier::Alt}, QStringLiteral("(Alt+K)")},
    };
    startWithHotKey(0x4B);
    const QByteArray fileBefore = fileBytes(QStringLiteral("Quillon.kfg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // Drops the attempts made at the start or in the previous round, so that indexes 0 and 1
        // belong to this call.
        fake->registrations.clear();

        const QString label1 = registerSettingsHotKey(Form3, c.value);

        EXPECT_EQ(label1, c.label + QStringLiteral(" wurde registriert."));
        EXPECT_EQ(storedLabel(), c.label);
        const quint16 atom = desktop().hotkeys().hotKeyId(QStringLiteral("HotKey1"));
        EXPECT_EQ(SettingsHotKeyAtom, atom);
        EXPECT_EQ(CurrentVKey, c.first.key);
        // The options now hold the registered id, not the encoded combination that was passed in.
        EXPECT_EQ(Options.hotKeyValue(), atom);
        EXPECT_EQ(Options.vKey(), c.first.key);
        ASSERT_EQ(fake->registrations.size(), 2u);
        EXPECT_EQ(fake->registrations[0].window, Form3);
        EXPECT_EQ(fake->registrations[0].id, atom);
        EXPECT_EQ(fake->registrations[0].modifiers, c.first.modifiers);
        EXPECT_EQ(fake->registrations[0].key, c.first.key);
        // The second attempt uses Control whatever the value says: 0x804B gives Alt+K first, then
        // Ctrl+K.
        EXPECT_EQ(fake->registrations[1].modifiers, Modifier::Control);
        EXPECT_EQ(fake->registrations[1].key, c.first.key);
    }
    // Nothing is written: "Speichern" does that.
    EXPECT_EQ(fileBytes(QStringLiteral("Quillon.kfg")), fileBefore);
    // The main window goes on answering the hotkey of the start.
    EXPECT_EQ(Form1->FHotKey, 0x404B);
}

TEST_F(HotKeyRegistration, HotkeyRegistrierenWithTheMainWindowsCombinationRegistersNothingButSaysSo) {
    startWithHotKey(0x4B);
    // 0x404B is Ctrl+K, already held by the main window. Both attempts are refused, yet the text
    // and CurrentVKey come out as after a success.
    EXPECT_EQ(registerSettingsHotKey(Form3, 0x404B), QStringLiteral("(Strg+K) wurde registriert."));
    const auto settings = registrationsOf(Form3);
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_FALSE(settings[0].succeeded);
    EXPECT_FALSE(settings[1].succeeded);
    EXPECT_EQ(CurrentVKey, 0x4B);
}

}  // namespace
}  // namespace quillon
