#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

namespace quillon {

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "quillon.shell.translations")
}  // namespace

void installQtTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Without it Qt's texts stay English and everything else works: worth a line, not a box.
    if (!translator->load(QStringLiteral(":/translations/qtbase_de.qm"))) {
        qCWarning(lcTranslations) << "Qt's German translation is missing from the program";
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

}  // namespace quillon
