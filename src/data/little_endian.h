#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace quillon {

// Unsigned numbers of 1 to 4 bytes, lowest byte first, as the settings record and the help
// archive keep them.
inline std::uint32_t readLittleEndian(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

inline void writeLittleEndian(std::uint8_t* bytes, std::size_t size, std::uint32_t value) {
    for (std::size_t i = 0; i < size; ++i, value >>= 8)
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
}

// The number at `at`; the caller makes sure the bytes are there.
inline std::uint32_t readLittleEndian(const QByteArray& bytes, qsizetype at, std::size_t size) {
    return readLittleEndian(reinterpret_cast<const std::uint8_t*>(bytes.constData() + at), size);
}

}  // namespace quillon
