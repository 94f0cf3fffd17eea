// DecodeString on any text. The first byte picks how the rest becomes a text: byte for byte
// (so that the table's characters come up often) or as UTF-16.
#include "fuzz_support.h"
#include "shell/decoder.h"

using namespace quillon;

namespace {

// The inverse of the decoding: what the program's texts were scrambled with.
QString encode(const QString& decoded) {
    QString text;
    for (qsizetype i = 0; i < decoded.size(); i += 3) {
        const int a = decoded[i].unicode();
        const int b = i + 1 < decoded.size() ? decoded[i + 1].unicode() : 0;
        const int c = i + 2 < decoded.size() ? decoded[i + 2].unicode() : 0;
        text += CodeAlphabet[a >> 2];
        text += CodeAlphabet[((a & 3) << 4) | (b >> 4)];
        text += i + 1 < decoded.size() ? CodeAlphabet[((b & 15) << 2) | (c >> 6)] : CodeAlphabet[64];
        text += i + 2 < decoded.size() ? CodeAlphabet[c & 63] : CodeAlphabet[64];
    }
    return text;
}

bool isCleanGroups(const QString& text) {
    if (text.size() % 4 != 0)
        return false;
    for (const QChar c : text) {
        const qsizetype index = CodeAlphabet.indexOf(c);
        if (index < 0 || index == 64)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    const QString text = data[0] & 1 ? QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2)
                                     : QString::fromLatin1(rest);

    const QString decoded = DecodeString(text);

    FUZZ_CHECK(decoded.size() <= text.size());
    for (const QChar c : decoded)
        FUZZ_CHECK(c.unicode() <= 0xFF);
    FUZZ_CHECK(decoded.contains(DecodedText));
    if (!DecodedText.isEmpty())
        FUZZ_CHECK(DecodedText.front().unicode() > 32 && DecodedText.back().unicode() > 32);
    // Whole groups of table characters without a pad are exactly what encoding gives.
    if (isCleanGroups(text))
        FUZZ_CHECK(encode(decoded) == text);
    return 0;
}
