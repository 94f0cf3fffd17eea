/*
 * Accepts a style name only if a fixed list has it, and keeps the choice in a static that lives as
 * long as the program. SetStyle throws on an unknown name; TrySetStyle turns that into an error
 * box and false.
 */
#include "shell/style_manager.h"

#include <stdexcept>

#include "shell/dialogs.h"

namespace quillon {

namespace {

// Empty until a SetStyle succeeds; a failed one leaves it alone.
QString& activeStyle() {
    static QString name;
    return name;
}

}  // namespace

QStringList StyleManager::StyleNames() {
    return {QStringLiteral("Windows"),           QStringLiteral("Amakrits"),
            QStringLiteral("Aqua Graphite"),     QStringLiteral("Emerald Light Slate"),
            QStringLiteral("Golden Graphite"),   QStringLiteral("Iceberg Classico"),
            QStringLiteral("Lavender Classico"), QStringLiteral("Onyx Blue"),
            QStringLiteral("Ruby Graphite"),     QStringLiteral("Silver"),
            QStringLiteral("Slate Classico")};
}

void StyleManager::SetStyle(const QString& name) {
    for (const QString& style : StyleNames()) {
        if (style.compare(name, Qt::CaseInsensitive) == 0) {
            // Keeps the list's spelling, so "onyx blue" is stored as "Onyx Blue".
            activeStyle() = style;
            return;
        }
    }
    throw std::runtime_error(QStringLiteral("Stil '%1' nicht gefunden").arg(name).toStdString());
}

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
