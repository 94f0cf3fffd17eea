#include "toolkit/style_manager.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <stdexcept>

#include "toolkit/dialogs.h"
#include "toolkit/style_file.h"

namespace quillon {

namespace {

const QString kSystemStyleName = QStringLiteral("Windows");

QString& activeStyle() {
    static QString name;
    return name;
}

// The platform's own look, taken before the program changes anything.
struct SystemLook {
    QString styleKey;
    QPalette palette;
};

const SystemLook& systemLook() {
    static const SystemLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

void apply(const QString& styleKey, const QPalette& palette, const QString& styleSheet) {
    // A style sheet would otherwise keep a window's font from reaching the widgets in it, and
    // the forms give their font to the whole window.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    // The style goes first, since changing it can reset the palette. QApplication takes ownership
    // of the new style object.
    QApplication::setStyle(QStyleFactory::create(styleKey));
    QApplication::setPalette(palette);
    qApp->setStyleSheet(styleSheet);
}

// A name from a damaged style file can be of any length: a box shows its first 64 characters,
// more than twice the longest style name, and marks the cut.
QString shownName(const QString& name) {
    constexpr qsizetype kShownCharacters = 64;
    if (name.size() <= kShownCharacters)
        return name;
    const qsizetype cut = name.at(kShownCharacters - 1).isHighSurrogate() ? kShownCharacters - 1 : kShownCharacters;
    return name.left(cut) + QChar(u'…');
}

}  // namespace

QStringList StyleManager::StyleNames() {
    QStringList names{kSystemStyleName};
    for (const StyleDefinition& style : builtInStyles())
        names.append(style.name);
    return names;
}

void StyleManager::SetStyle(const QString& name) {
    const SystemLook& system = systemLook();
    if (name.compare(kSystemStyleName, Qt::CaseInsensitive) == 0) {
        if (activeStyle() != kSystemStyleName)
            apply(system.styleKey, system.palette, QString());
        activeStyle() = kSystemStyleName;
        return;
    }
    for (const StyleDefinition& style : builtInStyles()) {
        if (style.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (activeStyle() != style.name)
                apply(QStringLiteral("Fusion"), style.palette, style.styleSheet);
            activeStyle() = style.name;
            return;
        }
    }
    throw std::runtime_error(QStringLiteral("Stil '%1' nicht gefunden").arg(shownName(name)).toStdString());
}

// Also catches a built-in style file that cannot be read or parsed. The messages were made with
// toStdString, so they are read back as UTF-8.
bool StyleManager::TrySetStyle(const QString& name) {
    try {
        SetStyle(name);
        return true;
    } catch (const std::exception& e) {
        dialogs().showError(QString::fromUtf8(e.what()));
        return false;
    }
}

QString StyleManager::ActiveStyle() {
    return activeStyle();
}

}  // namespace quillon
