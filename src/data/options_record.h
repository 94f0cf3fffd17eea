#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillon {

// The settings record, stored byte for byte as Quillon.kfg. All integers are little-endian
// in the file; the fields are kept as raw bytes so the layout never depends on the compiler.
#pragma pack(push, 1)
struct TOptRecord {
    std::uint8_t Reserved1[16];
    std::uint8_t TrayAtStart[4];  // 32-bit signed
    std::uint8_t HotKeyValue[4];  // 32-bit, only the low 16 bits are read
    std::uint8_t Reserved2[16];
    std::uint8_t HotKeyText[51];  // length byte 0..50, then 50 bytes in the code page
    std::uint8_t Reserved3[204];
    std::uint8_t VKey[2];  // 16-bit unsigned

    std::int32_t trayAtStart() const;
    void setTrayAtStart(std::int32_t value);
    std::uint16_t hotKeyValue() const;  // low 16 bits
    void setHotKeyValue(std::uint16_t value);  // upper half written as 0
    std::uint16_t vKey() const;
    void setVKey(std::uint16_t value);
    // The label's bytes (length byte capped at 50) and storing a label, cut to 50 bytes;
    // the bytes behind a shorter label keep what they held.
    std::string hotKeyTextBytes() const;
    void setHotKeyTextBytes(const std::string& bytes);
};
#pragma pack(pop)

static_assert(sizeof(TOptRecord) == 297);
static_assert(offsetof(TOptRecord, TrayAtStart) == 16);
static_assert(offsetof(TOptRecord, HotKeyValue) == 20);
static_assert(offsetof(TOptRecord, Reserved2) == 24);
static_assert(offsetof(TOptRecord, HotKeyText) == 40);
static_assert(offsetof(TOptRecord, Reserved3) == 91);
static_assert(offsetof(TOptRecord, VKey) == 295);

// The program-wide settings, all zero at start.
extern TOptRecord Options;

}  // namespace quillon
