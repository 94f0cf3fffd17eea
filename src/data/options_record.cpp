/*
 * Holds the program-wide settings record and converts its raw byte fields to and from numbers and
 * a length-prefixed label. The numbers go through the little-endian helpers, so the stored bytes
 * are the same on any machine.
 */
#include "data/options_record.h"

#include <algorithm>
#include <cstring>

#include "data/little_endian.h"

namespace quillon {

TOptRecord Options{};

namespace {

constexpr std::size_t kMaxLabelBytes = 50;

}  // namespace

std::int32_t TOptRecord::trayAtStart() const {
    // The cast brings back the sign: four FF bytes read as -1.
    return static_cast<std::int32_t>(readLittleEndian(TrayAtStart, sizeof TrayAtStart));
}

void TOptRecord::setTrayAtStart(std::int32_t value) {
    writeLittleEndian(TrayAtStart, sizeof TrayAtStart, static_cast<std::uint32_t>(value));
}

std::uint16_t TOptRecord::hotKeyValue() const {
    // Bytes 41 00 01 00 hold 0x10041 and give 0x0041.
    return static_cast<std::uint16_t>(readLittleEndian(HotKeyValue, sizeof HotKeyValue) & 0xFFFF);
}

void TOptRecord::setHotKeyValue(std::uint16_t value) {
    writeLittleEndian(HotKeyValue, sizeof HotKeyValue, value);
}

std::uint16_t TOptRecord::vKey() const {
    return static_cast<std::uint16_t>(readLittleEndian(VKey, sizeof VKey));
}

void TOptRecord::setVKey(std::uint16_t value) {
    writeLittleEndian(VKey, sizeof VKey, value);
}

std::string TOptRecord::hotKeyTextBytes() const {
    // The length byte may come from a file: 200 is taken as 50, which keeps the read inside
    // HotKeyText.
    const std::size_t length = std::min<std::size_t>(HotKeyText[0], kMaxLabelBytes);
    return std::string(reinterpret_cast<const char*>(HotKeyText + 1), length);
}

void TOptRecord::setHotKeyTextBytes(const std::string& bytes) {
    // The cut counts bytes, not characters, so it can split a multi-byte character.
    const std::size_t length = std::min(bytes.size(), kMaxLabelBytes);
    HotKeyText[0] = static_cast<std::uint8_t>(length);
    std::memcpy(HotKeyText + 1, bytes.data(), length);
}

}  // namespace quillon
