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
    if (typed == 0)
        return (stopped + QStringLiteral(" Es wurde nichts getippt.")).toStdString();
    return QStringLiteral("%1 Der Text wurde nur bis vor dem Zeichen %2 getippt (%3 von %4 Zeichen).")
        .arg(stopped, characterName(next), count(typed), count(total))
        .toStdString();
}

}  // namespace

TypingStopped::TypingStopped(std::size_t typed, std::size_t total, char32_t next, Cause cause)
    : std::runtime_error(stoppedMessage(typed, total, next, cause)), typed_(typed), cause_(cause) {}

}  // namespace quillon
