// Quillon.kfg as it may be found: any length, any bytes.
#include <cstring>

#include "data/code_page.h"
#include "data/options_file.h"
#include "fuzz_support.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TempFolder& scratch = fuzz::scratch();
    const QByteArray file = fuzz::bytesOf(data, size);
    scratch.put(QStringLiteral("Quillon.kfg"), file);

    TOptRecord record;
    std::memset(&record, 0xA5, sizeof record);
    const TOptRecord before = record;
    readOptionsFile(scratch.path(QStringLiteral("Quillon.kfg")), record);

    // The file's first bytes replace the start of the record, the rest keeps its values.
    const std::size_t taken = std::min(size, sizeof record);
    const auto* recordBytes = reinterpret_cast<const std::uint8_t*>(&record);
    FUZZ_CHECK(std::memcmp(recordBytes, data, taken) == 0);
    FUZZ_CHECK(std::memcmp(recordBytes + taken, reinterpret_cast<const std::uint8_t*>(&before) + taken,
                           sizeof record - taken) == 0);
    // A short file is written back whole; a long one stays as it was.
    const QByteArray after = scratch.bytes(QStringLiteral("Quillon.kfg"));
    if (size < sizeof record)
        FUZZ_CHECK(after == QByteArray(reinterpret_cast<const char*>(&record), sizeof record));
    else
        FUZZ_CHECK(after == file);

    // What the windows take from the record.
    const std::string label = record.hotKeyTextBytes();
    FUZZ_CHECK(label.size() <= 50);
    static const CodePage windows1252("WINDOWS-1252");
    static const CodePage utf8("UTF-8");
    FUZZ_CHECK(windows1252.toUnicode(QByteArray::fromStdString(label)).size() == static_cast<qsizetype>(label.size()));
    FUZZ_CHECK(utf8.toUnicode(QByteArray::fromStdString(label)).size() <= static_cast<qsizetype>(label.size()));
    return 0;
}
