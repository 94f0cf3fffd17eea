#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/temp_folder.h"

// What the fuzz targets share: a check that stops the run with a message (libFuzzer then keeps
// the input as a crash), and a scratch folder (the tests' own TempFolder) for the files a reader
// is given.
#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

namespace quillon::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// One folder for the whole run; each input overwrites the same files.
inline const TempFolder& scratch() {
    static const TempFolder folder;
    return folder;
}

}  // namespace quillon::fuzz
