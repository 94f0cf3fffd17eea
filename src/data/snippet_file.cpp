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
constexpr QByteArrayView kUtf8Mark = "\xEF\xBB\xBF";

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

constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;

std::uint64_t wordAt(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Counts the LF bytes, eight at a time.
qsizetype countLineFeeds(const char* bytes, qsizetype length) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    qsizetype count = 0, i = 0;
    for (; i + 8 <= length; i += 8) {
        // x has a zero byte exactly where the text has LF; mark each one's top bit (no carries
        // between bytes), then add the marks up with one multiplication.
        const std::uint64_t x = wordAt(bytes + i) ^ (kOnes * '\n');
        const std::uint64_t marks = ~(((x & kLow7) + kLow7) | x) & kHigh;
        count += static_cast<qsizetype>(((marks >> 7) * kOnes) >> 56);
    }
    for (; i < length; ++i)
        count += bytes[i] == '\n';
    return count;
}

bool hasZeroByte(std::uint64_t word) {
    return ((word - kOnes) & ~word & kHigh) != 0;
}

// Eight bytes of ASCII with no line end in them: they widen as they are.
bool isPlainAscii(std::uint64_t word) {
    return (word & kHigh) == 0 && !hasZeroByte(word ^ (kOnes * '\n')) && !hasZeroByte(word ^ (kOnes * '\r'));
}

void appendLineEnd(char16_t*& out) {
    *out++ = u'\r';
    *out++ = u'\n';
}

// The text read as UTF-8 by the reading rules: every LF ends a line, every CR is dropped, also
// one inside a sequence (a line converts whole once its CRs are gone). Returns nullptr at the
// first byte that is not part of a well-formed sequence: no overlong forms, no surrogates,
// nothing beyond U+10FFFF, no sequence cut short. `multiByte` says whether a sequence of more
// than one byte was met.
char16_t* appendUtf8Lines(const char* bytes, const char* end, char16_t* out, bool& multiByte) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    const auto* const stop = reinterpret_cast<const unsigned char*>(end);
    while (in < stop) {
        if (stop - in >= 8 && isPlainAscii(wordAt(reinterpret_cast<const char*>(in)))) {
            for (int k = 0; k < 8; ++k)
                out[k] = in[k];
            in += 8;
            out += 8;
            continue;
        }
        const unsigned lead = *in++;
        if (lead < 0x80) {
            if (lead == '\n')
                appendLineEnd(out);
            else if (lead != '\r')
                *out++ = static_cast<char16_t>(lead);
            continue;
        }
        // The lead byte gives the length and the range of the first continuation byte.
        char32_t c;
        int more;
        unsigned low = 0x80, high = 0xBF;
        if (lead < 0xC2) {
            return nullptr;
        } else if (lead < 0xE0) {
            c = lead & 0x1F;
            more = 1;
        } else if (lead < 0xF0) {
            c = lead & 0x0F;
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead < 0xF5) {
            c = lead & 0x07;
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return nullptr;
        }
        for (; more > 0; --more) {
            while (in < stop && *in == '\r')
                ++in;
            if (in == stop || *in < low || *in > high)
                return nullptr;
            c = (c << 6) | (*in++ & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        multiByte = true;
        if (c > 0xFFFF) {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        } else {
            *out++ = static_cast<char16_t>(c);
        }
    }
    return out;
}

// A single-byte code page converts byte by byte, so one pass does the whole text.
char16_t* appendSingleByteLines(const char* bytes, const char* end, const char16_t* table, char16_t* out) {
    for (; bytes < end; ++bytes) {
        const auto byte = static_cast<unsigned char>(*bytes);
        if (byte == '\n')
            appendLineEnd(out);
        else if (byte != '\r')
            *out++ = table[byte];
    }
    return out;
}

// Any other code set: line by line, each line converted as a whole once its CRs are gone.
// The bytes are changed in place; every line, the last one too, gets its CR LF.
char16_t* appendLines(char* bytes, char* end, const CodePage& codePage, char16_t* out) {
    for (char* line = bytes; line < end;) {
        char* lf = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        char* lineEnd = lf ? lf : end;
        while (lineEnd > line && lineEnd[-1] == '\r')
            --lineEnd;
        if (std::memchr(line, '\r', static_cast<size_t>(lineEnd - line)))
            lineEnd = std::remove(line, lineEnd, '\r');
        out = codePage.toUnicode(QByteArrayView(line, lineEnd - line), out);
        appendLineEnd(out);
        line = lf ? lf + 1 : end;
    }
    return out;
}

// The text in a code page's characters; the open last line gets its CR LF too.
char16_t* appendInCodePage(char* bytes, char* end, const CodePage& codePage, bool lastLineOpen, char16_t* out) {
    const char16_t* table = codePage.byteTable();
    if (!table)
        return appendLines(bytes, end, codePage, out);
    out = appendSingleByteLines(bytes, end, table, out);
    if (lastLineOpen)
        appendLineEnd(out);
    return out;
}

const CodePage& utf8Page() {
    static const CodePage page(QByteArrayLiteral("UTF-8"));
    return page;
}

// Where the system's code page is UTF-8, a file that is not UTF-8 most likely comes from a
// German Windows.
const CodePage& windows1252Page() {
    static const CodePage page(QByteArrayLiteral("WINDOWS-1252"));
    return page;
}

// The snippet text of the first `length` bytes: the text split at every LF, every CR dropped,
// each line converted as a whole and followed by CR LF. The encoding is chosen per file: UTF-8
// for a text behind the UTF-8 byte-order mark (which is left out) and for valid UTF-8 with at
// least one multi-byte sequence; otherwise the system's code page, or Windows-1252 where that
// is UTF-8. The bytes may be changed in place.
QString snippetText(char* bytes, qsizetype length, const CodePage& systemCodePage) {
    const bool marked = QByteArrayView(bytes, length).startsWith(kUtf8Mark);
    if (marked) {
        bytes += kUtf8Mark.size();
        length -= kUtf8Mark.size();
    }
    if (length == 0)
        return {};
    char* const end = bytes + length;
    // Bytes after the last LF, even CRs only, form one more line.
    const bool lastLineOpen = end[-1] != '\n';
    const qsizetype lines = countLineFeeds(bytes, length) + (lastLineOpen ? 1 : 0);
    // No byte gives more than one UTF-16 unit, so one allocation holds the whole text.
    QString result(length + 2 * lines, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(result.data());
    bool multiByte = false;
    char16_t* out = appendUtf8Lines(bytes, end, begin, multiByte);
    if (out && lastLineOpen)
        appendLineEnd(out);
    if (!out) {
        const CodePage& page = marked ? utf8Page() : systemCodePage.isUtf8() ? windows1252Page() : systemCodePage;
        out = appendInCodePage(bytes, end, page, lastLineOpen, begin);
    } else if (!marked && !multiByte && !systemCodePage.isUtf8()) {
        // Plain ASCII: the system's code page decides, as for any file that is not UTF-8.
        out = appendInCodePage(bytes, end, systemCodePage, lastLineOpen, begin);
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
