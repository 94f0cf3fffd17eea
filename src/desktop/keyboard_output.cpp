/*
 * Builds the German message a stopped text carries. The TypingStopped constructor has
 * stoppedMessage choose the reason by cause and append what typedUpTo says about the progress,
 * then hands the finished string to std::runtime_error, so what() returns it as UTF-8.
 */
#include "desktop/keyboard_output.h"

#include <QLocale>

#include "desktop/character_names.h"

namespace quillon {

namespace {

// The counts as a German reader writes them: 10.000.
QString count(std::size_t n) {
    return QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(n));
}

std::string stoppedMessage(std::size_t typed, std::size_t total, char32_t next, TypingStopped::Cause cause) {
    const QString stopped = cause == TypingStopped::Cause::Hotkey
            ? QStringLiteral("Das Tippen wurde mit dem Hotkey angehalten.")
            : QStringLiteral("Das Tippen wurde angehalten, weil das Fenster, in das getippt wurde, nicht mehr im "
                             "Vordergrund war.");
    return (stopped + QLatin1Char(' ') + typedUpTo(typed, total, next)).toStdString();
}

}  // namespace

QString typedUpTo(std::size_t typed, std::size_t total, char32_t next) {
    if (typed == 0)
        return QStringLiteral("Es wurde nichts getippt.");
    // One arg call fills all three places in a single pass, so a percent sign in the character's
    // name is not taken for a placeholder.
    return QStringLiteral("Der Text wurde nur bis vor dem Zeichen %1 getippt (%2 von %3 Zeichen).")
        .arg(characterName(next), count(typed), count(total));
}

TypingStopped::TypingStopped(std::size_t typed, std::size_t total, char32_t next, Cause cause)
    : std::runtime_error(stoppedMessage(typed, total, next, cause)), typed_(typed), cause_(cause) {}

}  // namespace quillon
