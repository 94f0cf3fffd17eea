#include "data/snippet_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "data/code_page.h"
#include "data/file_names.h"
#include "data/file_replace.h"
#include "data/io_error.h"

namespace quillon {

namespace {

constexpr char kEndOfText = '\x1A';  // Ctrl+Z
constexpr QByteArrayView kUtf8Mark = "\xEF\xBB\xBF";
constexpr QByteArrayView kUtf16LeMark = "\xFF\xFE";
constexpr QByteArrayView kUtf16BeMark = "\xFE\xFF";

// Reads the whole file into bytes; false when a read failed before its end.
bool readWholeFile(std::ifstream& file, std::uintmax_t sizeHint, QByteArray& bytes) {
    // The size is only a hint: a file may grow while it is read, and some report none.
    bytes.resize(static_cast<qsizetype>(sizeHint) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        file.read(bytes.data() + filled, bytes.size() - filled);
        const std::streamsize got = file.gcount();
        filled += static_cast<qsizetype>(got);
        if (file.bad()) {
            bytes.truncate(filled);
            return false;
        }
        if (!file)
            break;  // the end of the file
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

// Marks the top bit of each byte of the word that is `byte` (no carries between bytes).
std::uint64_t bytesEqual(std::uint64_t word, char byte) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// Counts the CR and LF bytes, eight at a time: each gives at most one more UTF-16 unit than
// bytes (a lone one becomes CR LF).
qsizetype countLineEndBytes(const char* bytes, qsizetype length) {
    qsizetype count = 0, i = 0;
    for (; i + 8 <= length; i += 8) {
        const std::uint64_t word = wordAt(bytes + i);
        const std::uint64_t marks = bytesEqual(word, '\n') | bytesEqual(word, '\r');
        count += static_cast<qsizetype>(((marks >> 7) * kOnes) >> 56);
    }
    for (; i < length; ++i)
        count += bytes[i] == '\n' || bytes[i] == '\r';
    return count;
}

// Eight bytes of ASCII with no line end in them: they widen as they are.
bool isPlainAscii(std::uint64_t word) {
    return (word & kHigh) == 0 && (bytesEqual(word, '\n') | bytesEqual(word, '\r')) == 0;
}

void appendLineEnd(char16_t*& out) {
    *out++ = u'\r';
    *out++ = u'\n';
}

// A line end at `at` (CR LF, a lone CR or a lone LF): appends CR LF and returns where the next
// line begins; nullptr when there is none.
template <typename Unit>
const Unit* lineEnd(const Unit* at, const Unit* end, char16_t*& out) {
    if (*at != '\r' && *at != '\n')
        return nullptr;
    appendLineEnd(out);
    return *at == '\r' && at + 1 < end && at[1] == '\n' ? at + 2 : at + 1;
}

// The text read as UTF-8 by the reading rules: CR LF, a lone CR and a lone LF each end a line.
// Returns nullptr at the first byte that is not part of a well-formed sequence: no overlong
// forms, no surrogates, nothing beyond U+10FFFF, no sequence cut short. `multiByte` says
// whether a sequence of more than one byte was met.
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
        if (const unsigned char* next = lineEnd(in, stop, out)) {
            in = next;
            continue;
        }
        const unsigned lead = *in++;
        if (lead < 0x80) {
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
    while (bytes < end) {
        if (const char* next = lineEnd(bytes, end, out))
            bytes = next;
        else
            *out++ = table[static_cast<unsigned char>(*bytes++)];
    }
    return out;
}

// Any other code set: line by line, each line converted as a whole. A code set that Windows
// and Linux share never puts a CR or LF byte inside a character.
char16_t* appendLines(const char* bytes, const char* end, const CodePage& codePage, char16_t* out) {
    for (const char* line = bytes; line < end;) {
        const char* eol = line;
        while (eol < end && *eol != '\r' && *eol != '\n')
            ++eol;
        out = codePage.toUnicode(QByteArrayView(line, eol - line), out);
        line = eol < end ? lineEnd(eol, end, out) : end;
    }
    return out;
}

// The text in a code page's characters.
char16_t* appendInCodePage(const char* bytes, const char* end, const CodePage& codePage, char16_t* out) {
    const char16_t* table = codePage.byteTable();
    return table ? appendSingleByteLines(bytes, end, table, out) : appendLines(bytes, end, codePage, out);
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

bool endsOpen(char16_t last) {
    return last != u'\r' && last != u'\n';
}

// The snippet text of 8-bit bytes: CR LF, a lone CR and a lone LF each end a line, each line
// converted as a whole and followed by CR LF. The encoding is chosen per file: UTF-8 for a text
// behind the UTF-8 byte-order mark (which is left out) and for valid UTF-8 with at least one
// multi-byte sequence; otherwise the system's code page, or Windows-1252 where that is UTF-8.
QString eightBitText(const char* bytes, qsizetype length, const CodePage& systemCodePage) {
    const bool marked = QByteArrayView(bytes, length).startsWith(kUtf8Mark);
    if (marked) {
        bytes += kUtf8Mark.size();
        length -= kUtf8Mark.size();
    }
    if (length == 0)
        return {};
    const char* const end = bytes + length;
    // No byte gives more than one UTF-16 unit, nor a line end byte more than two, and an open
    // last line gets its CR LF: one allocation holds the whole text.
    QString result(length + countLineEndBytes(bytes, length) + 2, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(result.data());
    bool multiByte = false;
    char16_t* out = appendUtf8Lines(bytes, end, begin, multiByte);
    if (!out) {
        const CodePage& page = marked ? utf8Page() : systemCodePage.isUtf8() ? windows1252Page() : systemCodePage;
        out = appendInCodePage(bytes, end, page, begin);
    } else if (!marked && !multiByte && !systemCodePage.isUtf8()) {
        // Plain ASCII: the system's code page decides, as for any file that is not UTF-8.
        out = appendInCodePage(bytes, end, systemCodePage, begin);
    }
    if (endsOpen(static_cast<unsigned char>(end[-1])))
        appendLineEnd(out);
    result.truncate(out - begin);
    return result;
}

// Where a text is cut short: at its first Ctrl+Z, and after a read error after its last line end,
// as only the lines read whole count.
template <typename Unit>
qsizetype textLength(const Unit* units, qsizetype count, Unit endOfText, bool complete) {
    const Unit* const end = units + count;
    const Unit* const stop = std::find(units, end, endOfText);
    if (stop != end || complete)
        return stop - units;
    const Unit* last = end;
    while (last > units && last[-1] != Unit('\r') && last[-1] != Unit('\n'))
        --last;
    return last - units;
}

// The UTF-16 units of the bytes behind a byte-order mark; an odd last byte becomes U+FFFD.
std::vector<char16_t> utf16Units(const char* bytes, qsizetype length, bool bigEndian) {
    std::vector<char16_t> units(static_cast<std::size_t>((length + 1) / 2), QChar::ReplacementCharacter);
    for (std::size_t i = 0; i < static_cast<std::size_t>(length / 2); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return units;
}

// The snippet text of UTF-16 units by the same rules: the text ends at the first U+001A
// (Ctrl+Z); a half of a surrogate pair without its other half becomes U+FFFD.
QString utf16Text(const std::vector<char16_t>& units, bool complete) {
    const char16_t* in = units.data();
    const char16_t* const end = in + textLength(in, static_cast<qsizetype>(units.size()), u'\x1A', complete);
    if (in == end)
        return {};
    const auto lineEnds = std::count_if(in, end, [](char16_t u) { return u == u'\r' || u == u'\n'; });
    QString result((end - in) + lineEnds + 2, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(result.data());
    char16_t* out = begin;
    while (in < end) {
        if (const char16_t* next = lineEnd(in, end, out)) {
            in = next;
        } else if (QChar::isHighSurrogate(*in) && in + 1 < end && QChar::isLowSurrogate(in[1])) {
            *out++ = *in++;
            *out++ = *in++;
        } else {
            *out++ = QChar::isSurrogate(*in) ? char16_t(QChar::ReplacementCharacter) : *in;
            ++in;
        }
    }
    if (endsOpen(end[-1]))
        appendLineEnd(out);
    result.truncate(out - begin);
    return result;
}

// UTF-16 where the bytes start with its byte-order mark (Windows Notepad's "Unicode"), else
// 8-bit text.
QString snippetText(const QByteArray& bytes, bool complete, const CodePage& systemCodePage) {
    for (const bool bigEndian : {false, true}) {
        if (QByteArrayView(bytes).startsWith(bigEndian ? kUtf16BeMark : kUtf16LeMark))
            return utf16Text(utf16Units(bytes.constData() + 2, bytes.size() - 2, bigEndian), complete);
    }
    return eightBitText(bytes.constData(), textLength(bytes.constData(), bytes.size(), kEndOfText, complete),
                        systemCodePage);
}

}  // namespace

QString muster_lesen(const QString& path) {
    return muster_lesen(systemPath(path), CodePage::ansi());
}

QString muster_lesen(const QString& path, const CodePage& codePage) {
    return muster_lesen(systemPath(path), codePage);
}

QString muster_lesen(const std::filesystem::path& path) {
    return muster_lesen(path, CodePage::ansi());
}

QString muster_lesen(const std::filesystem::path& path, const CodePage& codePage) {
    // Only a plain file: opening a named pipe waits for a writer, and a device may never end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return {};
    QByteArray bytes;
    const bool complete = readWholeFile(file, error ? 0 : size, bytes);
    file.close();
    return snippetText(bytes, complete, codePage);
}

qint64 snippetFileSize(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return 0;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<qint64>(size);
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
