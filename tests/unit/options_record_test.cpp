#include <gtest/gtest.h>

#include <cstring>

#include "data/code_page.h"
#include "data/options_record.h"
#include "desktop/hotkeys.h"
#include "hotkey/hotkey_values.h"

namespace quillon {
namespace {

// 0x4054 is stored as 54 40 00 00 from offset 20. The key code takes the last two bytes, 295 and
// 296.
TEST(OptionsRecord, FieldsAreLittleEndianAtTheirOffsets) {
    TOptRecord r{};
    r.setTrayAtStart(1);
    r.setHotKeyValue(0x4054);
    r.setVKey(0x4B);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[20], 0x54);
    EXPECT_EQ(bytes[21], 0x40);
    EXPECT_EQ(bytes[22], 0);
    EXPECT_EQ(bytes[23], 0);
    EXPECT_EQ(bytes[295], 0x4B);
    EXPECT_EQ(bytes[296], 0);
}

TEST(OptionsRecord, OnlyTheLowHalfOfTheHotkeyValueIsRead) {
    TOptRecord r{};
    const unsigned char stored[4] = {0x54, 0x40, 0x12, 0x34};
    std::memcpy(r.HotKeyValue, stored, 4);
    EXPECT_EQ(r.hotKeyValue(), 0x4054);
    // Writing the value back clears the upper two bytes that reading ignored.
    r.setHotKeyValue(r.hotKeyValue());
    EXPECT_EQ(r.HotKeyValue[2], 0);
    EXPECT_EQ(r.HotKeyValue[3], 0);
}

TEST(OptionsRecord, LabelIsCutToFiftyBytesAndKeepsTheBytesBehindIt) {
    TOptRecord r{};
    r.setHotKeyTextBytes(std::string(60, 'x'));
    EXPECT_EQ(r.HotKeyText[0], 50);
    EXPECT_EQ(r.hotKeyTextBytes(), std::string(50, 'x'));
    r.setHotKeyTextBytes("(Strg+T)");
    EXPECT_EQ(r.hotKeyTextBytes(), "(Strg+T)");
    // Byte 0 is the length and the eight characters fill bytes 1 to 8, so byte 9 still holds an x
    // of the first label.
    EXPECT_EQ(r.HotKeyText[9], 'x');  // behind the new label: what was there before
    // A length byte above 50 (never written by the program) reads as 50 bytes.
    r.HotKeyText[0] = 200;
    EXPECT_EQ(r.hotKeyTextBytes().size(), 50u);
}

TEST(OptionsRecord, KeyLabelsComeBackWholeFromTheStoredRecord) {
    const CodePage utf8("UTF-8");
    const CodePage western("WINDOWS-1252");
    for (const CodePage* codePage : {&utf8, &western}) {
        for (const quint16 key : {0x74, 0x08, 0x21, 0x2E, 0x6A, 0xDC, 0x54}) {
            const QString label = hotKeyLabel({key, Modifier::Control});
            SCOPED_TRACE(codePage->name().toStdString() + " " + label.toStdString());
            TOptRecord written{};
            std::memset(written.HotKeyText, 'x', sizeof written.HotKeyText);  // an older, longer label
            written.setHotKeyTextBytes(storedLabelBytes(label, *codePage).toStdString());
            // The file holds the record byte for byte.
            unsigned char file[sizeof(TOptRecord)];
            std::memcpy(file, &written, sizeof file);
            TOptRecord read{};
            std::memcpy(&read, file, sizeof file);
            EXPECT_EQ(codePage->toUnicode(QByteArray::fromStdString(read.hotKeyTextBytes())), label);
        }
    }
}

}  // namespace
}  // namespace quillon
