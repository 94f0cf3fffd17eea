// Snippet files as they may be found, read with each kind of system code page: a single-byte
// one (Windows-1252, converted through a table), UTF-8 (where what is not UTF-8 is read as
// Windows-1252) and a multi-byte one (GB18030, through iconv). The first byte of the input picks
// the code page, the rest is the file. The text read is compared with the reading rules done the
// plain way, line by line, the encoding decided with Qt's own UTF-8 check; then the same bytes,
// taken as UTF-16, are written back through the code page.
#include <QList>
#include <QStringDecoder>

#include <algorithm>

#include "data/code_page.h"
#include "data/snippet_file.h"
#include "fuzz_support.h"

using namespace quillon;

namespace {

const CodePage& codePageNumber(std::uint8_t number) {
    static const CodePage windows1252("WINDOWS-1252");
    static const CodePage utf8("UTF-8");
    static const CodePage gb18030("GB18030");
    static const CodePage* const pages[] = {&windows1252, &utf8, &gb18030};
    return *pages[number % 3];
}

bool isValidUtf8(const QByteArray& line) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = decoder.decode(line);
    return !decoder.hasError();
}

// The lines of a text: CR LF, a lone CR and a lone LF each end one; no empty line after a final
// line end.
template <typename Text>
QList<Text> linesOf(Text text) {
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QList<Text> lines = text.split('\n');
    if (text.endsWith('\n'))
        lines.removeLast();
    return lines;
}

// UTF-16 behind its byte-order mark: the units (an odd last byte U+FFFD) up to the first U+001A,
// a half of a surrogate pair without its other half U+FFFD.
QString utf16Reading(const QByteArray& bytes, bool bigEndian) {
    QString units;
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<std::uint8_t>(bytes[i]), second = static_cast<std::uint8_t>(bytes[i + 1]);
        units += QChar(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
    }
    if (bytes.size() % 2)
        units += QChar::ReplacementCharacter;
    const qsizetype endOfText = units.indexOf(QChar(0x1A));
    if (endOfText >= 0)
        units.truncate(endOfText);
    if (units.isEmpty())
        return {};
    QString text;
    for (const QString& line : linesOf(units)) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const bool pair = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate();
            text += pair ? line.mid(i++, 2) : line[i].isSurrogate() ? QString(QChar::ReplacementCharacter) : QString(line[i]);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

// The reading rules, one at a time: UTF-16 behind its byte-order mark; else the text ends at the
// first Ctrl+Z, a UTF-8 byte-order mark at its start is left out, it is split into lines at every
// line end, and each line is converted as a whole and followed by CR LF. The encoding: UTF-8
// when marked, or when every line is UTF-8 and some byte is beyond ASCII; else the system's code
// page, Windows-1252 in place of UTF-8.
QString plainReading(QByteArray bytes, const CodePage& system) {
    static const CodePage utf8("UTF-8");
    static const CodePage windows1252("WINDOWS-1252");
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return utf16Reading(bytes, bytes.startsWith("\xFE"));
    const qsizetype endOfText = bytes.indexOf('\x1A');
    if (endOfText >= 0)
        bytes.truncate(endOfText);
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    if (marked)
        bytes.remove(0, 3);
    if (bytes.isEmpty())
        return {};
    const QList<QByteArray> lines = linesOf(bytes);
    bool valid = true, beyondAscii = false;
    for (const QByteArray& line : lines) {
        valid = valid && isValidUtf8(line);
        beyondAscii = beyondAscii || std::any_of(line.cbegin(), line.cend(), [](char b) { return b & 0x80; });
    }
    const CodePage& page = marked || (valid && beyondAscii) ? utf8
                           : !valid && system.isUtf8()      ? windows1252
                                                            : system;
    QString text;
    for (const QByteArray& line : lines)
        text += page.toUnicode(line) + QStringLiteral("\r\n");
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const CodePage& codePage = codePageNumber(data[0]);
    const QByteArray file = fuzz::bytesOf(data + 1, size - 1);
    const TempFolder& scratch = fuzz::scratch();
    scratch.put(QStringLiteral("t.txt"), file);

    const QString text = muster_lesen(scratch.path(QStringLiteral("t.txt")), codePage);
    FUZZ_CHECK(text == plainReading(file, codePage));

    // Writing: any UTF-16, unpaired surrogates included. A single-byte code page gives one byte
    // per character, a surrogate pair counting as one.
    const QString anyText(reinterpret_cast<const QChar*>(file.constData()), file.size() / 2);
    const QByteArray written = codePage.fromUnicode(anyText);
    if (codePage.byteTable()) {
        qsizetype characters = 0;
        for (qsizetype i = 0; i < anyText.size(); ++i, ++characters) {
            if (anyText[i].isHighSurrogate() && i + 1 < anyText.size() && anyText[i + 1].isLowSurrogate())
                ++i;
        }
        FUZZ_CHECK(written.size() == characters);
    }
    return 0;
}
