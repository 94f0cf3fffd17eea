#include "desktop/character_names.h"

#include <QStringList>

#include <algorithm>
#include <bitset>
#include <vector>

namespace quillon {

namespace {

QString codeOf(char32_t c) {
    return QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The names of the control characters a text file may hold by mistake.
QString controlName(char32_t c) {
    switch (c) {
    case 0x00: return QStringLiteral("Nullzeichen");
    case 0x07: return QStringLiteral("Klingelzeichen");
    case 0x08: return QStringLiteral("Rückschritt");
    case 0x0A: return QStringLiteral("Zeilenvorschub");
    case 0x0B: return QStringLiteral("vertikaler Tabulator");
    case 0x0C: return QStringLiteral("Seitenvorschub");
    case 0x1B: return QStringLiteral("Escape");
    case 0x7F: return QStringLiteral("Entfernen");
    default: return {};
    }
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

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
    // Long texts meet long lists (a Chinese text on a layout without Chinese): one lookup per
    // character, not a search of the list.
    std::vector<char32_t> sorted(left.begin(), left.end());
    std::sort(sorted.begin(), sorted.end());
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        const bool pair = unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(unit, text.at(i + 1)) : unit.unicode();
        if (!std::binary_search(sorted.begin(), sorted.end(), c)) {
            kept.append(unit);
            if (pair)
                kept.append(text.at(i + 1));
        }
        i += pair ? 1 : 0;
    }
    return kept;
}

bool isPressingControl(char32_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\r') || c == 0x7F;
}

std::u32string pressingControlsOf(const QString& text) {
    std::u32string found;
    std::bitset<0x80> seen;
    for (const QChar unit : text) {
        const char16_t c = unit.unicode();
        if (isPressingControl(c) && !seen[c]) {
            seen[c] = true;
            found.push_back(c);
        }
    }
    return found;
}

QString characterName(char32_t c) {
    if (isControl(c)) {
        const QString name = controlName(c);
        return name.isEmpty() ? QStringLiteral("Steuerzeichen (U+%1)").arg(codeOf(c))
                              : QStringLiteral("Steuerzeichen %1 (U+%2)").arg(name, codeOf(c));
    }
    return QStringLiteral("„%1“ (U+%2)").arg(QString::fromUcs4(&c, 1), codeOf(c));
}

QString characterNames(std::u32string_view characters) {
    QStringList names;
    for (const char32_t c : characters)
        names << characterName(c);
    return names.join(QStringLiteral(", "));
}

}  // namespace quillon
