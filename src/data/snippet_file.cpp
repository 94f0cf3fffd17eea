#include "data/snippet_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/code_page.h"
#include "data/file_replace.h"
#include "data/io_error.h"

namespace quillon {

namespace {

constexpr char kEndOfText = '\x1A';  // Ctrl+Z

// Reads the whole file into bytes; false when a read failed before its end.
bool readWholeFile(QFile& file, QByteArray& bytes) {
    // The size is only a hint: a file may grow while it is read, and some report none.
    bytes.resize(std::max<qint64>(file.size(), 0) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            bytes.truncate(filled);
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return true;
}

// Counts the LF bytes, eight at a time.
qsizetype countLineFeeds(const char* bytes, qsizetype length) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kLow7 = 0x7F7F7F7F7F7F7F7F, kHigh = 0x8080808080808080;
    qsizetype count = 0, i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        // x has a zero byte exactly where the text has LF; mark each one's top bit (no carries
        // between bytes), then add the marks up with one multiplication.
        const std::uint64_t x = word ^ (kOnes * '\n');
        const std::uint64_t marks = ~(((x & kLow7) + kLow7) | x) & kHigh;
        count += static_cast<qsizetype>(((marks >> 7) * kOnes) >> 56);
    }
    for (; i < length; ++i)
        count += bytes[i] == '\n';
    return count;
}

// A single-byte code page converts byte by byte, so one pass does the whole text.
char16_t* appendSingleByteLines(const char* bytes, const char* end, const char16_t* table, char16_t* out) {
    for (; bytes < end; ++bytes) {
        const auto byte = static_cast<unsigned char>(*bytes);
        if (byte == '\n') {
            *out++ = u'\r';
            *out++ = u'\n';
        } else if (byte != '\r') {
            *out++ = table[byte];
        }
    }
    return out;
}

// Any other code set: line by line, each line converted as a whole once its CRs are gone.
// The bytes are changed in place.
char16_t* appendLines(char* bytes, char* end, const CodePage& codePage, char16_t* out) {
    for (char* line = bytes; line < end;) {
        char* lf = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        char* lineEnd = lf ? lf : end;
        while (lineEnd > line && lineEnd[-1] == '\r')
            --lineEnd;
        if (std::memchr(line, '\r', static_cast<size_t>(lineEnd - line)))
            lineEnd = std::remove(line, lineEnd, '\r');
        out = codePage.toUnicode(QByteArrayView(line, lineEnd - line), out);
        *out++ = u'\r';
        *out++ = u'\n';
        line = lf ? lf + 1 : end;
    }
    return out;
}

// The snippet text of the first `length` bytes: the text split at every LF, every CR dropped,
// each line converted as a whole and followed by CR LF. The bytes may be changed in place.
QString snippetText(char* bytes, qsizetype length, const CodePage& codePage) {
    if (length == 0)
        return {};
    char* const end = bytes + length;
    // Bytes after the last LF, even CRs only, form one more line.
    const bool lastLineOpen = end[-1] != '\n';
    const qsizetype lines = countLineFeeds(bytes, length) + (lastLineOpen ? 1 : 0);
    // No byte gives more than one UTF-16 unit, so one allocation holds the whole text.
    QString result(length + 2 * lines, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(result.data());
    char16_t* out;
    if (const char16_t* table = codePage.byteTable()) {
        out = appendSingleByteLines(bytes, end, table, begin);
        if (lastLineOpen) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
    } else {
        out = appendLines(bytes, end, codePage, begin);
    }
    result.truncate(out - begin);
    return result;
}

}  // namespace

QString muster_lesen(const QString& path) {
    return muster_lesen(path, CodePage::ansi());
}

QString muster_lesen(const QString& path, const CodePage& codePage) {
    // Only a plain file: opening a named pipe waits for a writer, and a device may never end.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes;
    const bool complete = readWholeFile(file, bytes);
    file.close();
    qsizetype length = bytes.indexOf(kEndOfText);
    if (length < 0) {
        length = bytes.size();
        // After a read error only the lines read whole count.
        if (!complete)
            length = bytes.lastIndexOf('\n') + 1;
    }
    return snippetText(bytes.data(), length, codePage);
}

void muster_speichern(const QString& path, const QString& text) {
    muster_speichern(path, text, CodePage::ansi());
}

void muster_speichern(const QString& path, const QString& text, const CodePage& codePage) {
    QByteArray bytes = codePage.fromUnicode(text);
    // A text read by muster_lesen already ends with CR LF; saving it unchanged must not add
    // an empty line each time.
    if (!text.endsWith(QStringLiteral("\r\n")))
        bytes.append("\r\n");
    const QString reason = replaceFile(path, bytes);
    if (!reason.isEmpty())
        throw ioError(IoAction::Write, path, reason);
}

}  // namespace quillon
