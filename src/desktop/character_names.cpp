/*
 * Splits UTF-16 text into code points, filters them and words them for messages. Filtering works
 * on whole code points, so a character stored as a surrogate pair is kept or dropped as one.
 */
#include "desktop/character_names.h"

#include <QStringList>

namespace quillon {

std::u32string codePointsOf(const QString& text) {
    std::u32string points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // The bounds test comes before the look at the next unit; a high surrogate at the very end
        // is kept as a lone one.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            points.push_back(unit.unicode());
        }
    }
    return points;
}

QString withoutCharacters(const QString& text, std::u32string_view left) {
    QString kept;
    for (const char32_t c : codePointsOf(text)) {
        if (left.find(c) != std::u32string_view::npos)
            continue;
        // Above U+FFFF the code point is split again: U+1F600 becomes D83D DE00.
        if (QChar::requiresSurrogates(c)) {
            kept.append(QChar(QChar::highSurrogate(c)));
            kept.append(QChar(QChar::lowSurrogate(c)));
        } else {
            kept.append(QChar(static_cast<char16_t>(c)));
        }
    }
    return kept;
}

QString characterName(char32_t c) {
    // At least four hex digits: 0x41 gives U+0041, while 0x1F600 keeps its five.
    return QStringLiteral("„%1“ (U+%2)")
            .arg(QString::fromUcs4(&c, 1),
                 QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QString characterNames(std::u32string_view characters) {
    QStringList names;
    for (const char32_t c : characters)
        names << characterName(c);
    return names.join(QStringLiteral(", "));
}

}  // namespace quillon
