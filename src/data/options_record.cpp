#include "data/options_record.h"

#include <algorithm>
#include <cstring>

namespace quillon {

TOptRecord Options{};

namespace {

template <std::size_t N>
std::uint32_t readLittleEndian(const std::uint8_t (&bytes)[N]) {
    std::uint32_t value = 0;
    for (std::size_t i = N; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

template <std::size_t N>
void writeLittleEndian(std::uint8_t (&bytes)[N], std::uint32_t value) {
    for (std::size_t i = 0; i < N; ++i, value >>= 8)
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
}

constexpr std::size_t kMaxLabelBytes = 50;

}  // namespace

std::int32_t TOptRecord::trayAtStart() const {
    return static_cast<std::int32_t>(readLittleEndian(TrayAtStart));
}

void TOptRecord::setTrayAtStart(std::int32_t value) {
    writeLittleEndian(TrayAtStart, static_cast<std::uint32_t>(value));
}

std::uint16_t TOptRecord::hotKeyValue() const {
    return static_cast<std::uint16_t>(readLittleEndian(HotKeyValue) & 0xFFFF);
}

void TOptRecord::setHotKeyValue(std::uint16_t value) {
    writeLittleEndian(HotKeyValue, value);
}

std::uint16_t TOptRecord::vKey() const {
    return static_cast<std::uint16_t>(readLittleEndian(VKey));
}

void TOptRecord::setVKey(std::uint16_t value) {
    writeLittleEndian(VKey, value);
}

std::string TOptRecord::hotKeyTextBytes() const {
    const std::size_t length = std::min<std::size_t>(HotKeyText[0], kMaxLabelBytes);
    return std::string(reinterpret_cast<const char*>(HotKeyText + 1), length);
}

void TOptRecord::setHotKeyTextBytes(const std::string& bytes) {
    const std::size_t length = std::min(bytes.size(), kMaxLabelBytes);
    HotKeyText[0] = static_cast<std::uint8_t>(length);
    std::memcpy(HotKeyText + 1, bytes.data(), length);
}

}  // namespace quillon
