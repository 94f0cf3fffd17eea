/*
 * Turns the text of a style file into a StyleDefinition, and loads the styles in the program's
 * resources that way. parseStyleFile goes through the text line by line, collects the name and the
 * colours, and takes the rest as style sheet once it meets [Sheet]; buildPalette then completes
 * the palette. Every error goes through fail, which throws with the file's name, so a half-read
 * style is never returned.
 */
#include "toolkit/style_file.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <stdexcept>

namespace quillon {

namespace {

[[noreturn]] void fail(const QString& origin, const QString& what) {
    throw std::runtime_error(QStringLiteral("Stildatei %1: %2").arg(origin, what).toStdString());
}

QPalette::ColorRole roleNamed(const QString& key, const QString& origin) {
    bool ok = false;
    const int value = QMetaEnum::fromType<QPalette::ColorRole>().keyToValue(key.toLatin1().constData(), &ok);
    // NoRole and NColorRoles are also names in the enum, but a palette has no colour for them.
    if (!ok || value == QPalette::NoRole || value >= QPalette::NColorRoles)
        fail(origin, QStringLiteral("unbekannte Farbrolle „%1“").arg(key));
    return static_cast<QPalette::ColorRole>(value);
}

// Disabled text is drawn halfway between the text colour and its background.
QColor halfway(const QColor& a, const QColor& b) {
    // Black text on #f0f0f0 gives (0 + 240) / 2 = 120 in each channel, which is #787878.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QPalette buildPalette(const std::vector<std::pair<QPalette::ColorRole, QColor>>& colours, const QString& origin) {
    // Six roles are looked up through this and so must be in the file: Button, Window, WindowText,
    // Text, Base and ButtonText. Other roles may be missing and keep what the palette constructor
    // derived.
    const auto colourOf = [&](QPalette::ColorRole role) {
        for (const auto& [r, c] : colours)
            if (r == role)
                return c;
        fail(origin, QStringLiteral("die Farbrolle „%1“ fehlt")
                         .arg(QString::fromLatin1(QMetaEnum::fromType<QPalette::ColorRole>().valueToKey(role))));
    };
    // The bevel shades (Light, Mid, Dark, Shadow, ...) follow from the button and window colours.
    QPalette palette(colourOf(QPalette::Button), colourOf(QPalette::Window));
    // setColor without a group sets the active, inactive and disabled colours alike. The disabled
    // text colours below must therefore come after this loop, or it would overwrite them.
    for (const auto& [role, colour] : colours)
        palette.setColor(role, colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     halfway(colourOf(QPalette::WindowText), colourOf(QPalette::Window)));
    palette.setColor(QPalette::Disabled, QPalette::Text, halfway(colourOf(QPalette::Text), colourOf(QPalette::Base)));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                     halfway(colourOf(QPalette::ButtonText), colourOf(QPalette::Button)));
    return palette;
}

}  // namespace

StyleDefinition parseStyleFile(const QByteArray& content, const QString& origin) {
    enum class Section { None, Style, Palette };
    Section section = Section::None;
    StyleDefinition style;
    std::vector<std::pair<QPalette::ColorRole, QColor>> colours;

    const QString text = QString::fromUtf8(content);
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), position);
        // The last line may lack a line break. position then ends up one past the text, which
        // stops the loop and, after a final [Sheet], gives an empty style sheet.
        if (end < 0)
            end = text.size();
        // Trimming also removes the CR of a CR LF line end.
        const QString line = text.mid(position, end - position).trimmed();
        position = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line == QLatin1String("[Sheet]")) {
            // position is already behind the heading line. The rest is taken as it stands, so ';',
            // '=' and '[' in the style sheet have no meaning here.
            style.styleSheet = text.mid(position).trimmed();
            break;
        }
        if (line == QLatin1String("[Style]")) {
            section = Section::Style;
            continue;
        }
        if (line == QLatin1String("[Palette]")) {
            section = Section::Palette;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Refuses a line without '=', one with nothing before it, and an entry ahead of the first
        // section. An unknown heading such as "[Font]" also fails here, as it has no '='.
        if (equals <= 0 || section == Section::None)
            fail(origin, QStringLiteral("unverständliche Zeile „%1“").arg(line));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (section == Section::Style) {
            if (key != QLatin1String("Name"))
                fail(origin, QStringLiteral("unbekannter Eintrag „%1“").arg(key));
            style.name = value;
        } else {
            const QColor colour = QColor::fromString(value);
            // QColor::fromString accepts colour names such as "red" as well, so the '#' is checked
            // separately.
            if (!value.startsWith(QLatin1Char('#')) || !colour.isValid())
                fail(origin, QStringLiteral("keine Farbe: „%1“").arg(value));
            colours.emplace_back(roleNamed(key, origin), colour);
        }
    }
    if (style.name.isEmpty())
        fail(origin, QStringLiteral("der Name fehlt"));
    // Built after the loop, so [Style] and [Palette] may come in either order.
    style.palette = buildPalette(colours, origin);
    return style;
}

const std::vector<StyleDefinition>& builtInStyles() {
    // The files are read on the first call, and the list then stays unchanged until the program
    // ends, so callers may keep references to it. If a file fails, the exception leaves the static
    // uninitialised and the next call tries again.
    static const std::vector<StyleDefinition> styles = [] {
        std::vector<StyleDefinition> result;
        const QDir folder(QStringLiteral(":/styles"));
        for (const QString& name : folder.entryList({QStringLiteral("*.style")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                fail(file.fileName(), QStringLiteral("nicht lesbar"));
            result.push_back(parseStyleFile(file.readAll(), file.fileName()));
        }
        return result;
    }();
    return styles;
}

}  // namespace quillon
