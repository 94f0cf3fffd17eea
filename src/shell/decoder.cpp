#include "shell/decoder.h"

namespace quillon {

// The program's own order of the 64 digits and the pad.
const QString CodeAlphabet = QStringLiteral("Qw3ErTy8UiOpAsDf5GhJkLzXcVbNm0q1W2eR4tY6uI7oP9aSdFgHjKlZxCvBnM+/=");

QString DecodedText;

// Status line: two halves joined by a blank. Author box: four lines, web address, e-mail address.
const std::array<QString, 2> ScrambledStatusTexts = {
    QStringLiteral("kXLINyFSNeQ9UTGtq8GecXLH0yLINYkWmyLgUTG2mZGtNYSnm6ItNQ=="),
    QStringLiteral("bzxWbYL4VXAWk8iSVZi2NzjW0ytdmyLapW=="),
};

const std::array<QString, 6> ScrambledAuthorTexts = {
    QStringLiteral("kXLINyFSNewZbXi4U8VSNewtbzCtNhwoNyLINYLaUTGtczjWVzCj0ltRblLP03x="),
    QStringLiteral("hzGtVzxPUrVtbyFtmYitmYtRb8GtU8LaV3wX/yCHcl2tU8sINY5W0ltPNy9SNzKtNex="),
    QStringLiteral("kXLINyFSNewPC8LY03wSbyCtUrCt08IZVXioU8LaV3wHmyLIcl2tm65WN6LgUyFSblTPpW=="),
    QStringLiteral("GyTablkPUyG2mZAWklttUTTKbzFPNlxW0YLg0lLaVyLaU5=="),
    QStringLiteral("b8Gjm8AvpgMF0ztPNyMapYLxczKdNyk="),
    QStringLiteral("blMa0yTo0rwF0ztPNyMapYLxczKdNyk="),
};

QString decodeWithAlphabet(const QString& text, const QString& alphabet) {
    constexpr int kPad = 64;
    // Beyond the end counts as the pad; a character outside the table as the first one.
    const auto valueAt = [&](qsizetype position) -> int {
        if (position >= text.size())
            return kPad;
        const qsizetype index = alphabet.indexOf(text[position]);
        return index < 0 ? 0 : static_cast<int>(index);
    };
    QString output;
    output.reserve(text.size() / 4 * 3 + 3);
    // Groups of four go on while at least two characters are left; a pad ends only its group.
    for (qsizetype p = 0; text.size() > p + 1; p += 4) {
        const int b0 = valueAt(p), b1 = valueAt(p + 1), b2 = valueAt(p + 2), b3 = valueAt(p + 3);
        output += QChar(((b0 & 63) << 2) + ((b1 & 48) >> 4));
        if (b2 == kPad)
            continue;
        output += QChar(((b1 & 15) << 4) + ((b2 & 60) >> 2));
        if (b3 == kPad)
            continue;
        output += QChar(((b2 & 3) << 6) + (b3 & 63));
    }
    return output;
}

QString DecodeString(const QString& Str) {
    const QString output = decodeWithAlphabet(Str, CodeAlphabet);
    qsizetype first = 0, last = output.size();
    while (first < last && output[first].unicode() <= 32)
        ++first;
    while (last > first && output[last - 1].unicode() <= 32)
        --last;
    DecodedText = output.mid(first, last - first);
    return output;
}

}  // namespace quillon
