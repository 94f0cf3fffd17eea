#pragma once

#include <QString>
#include <QStringList>

namespace quillon {

// The program's looks: "Windows" (the platform's own: Qt's default style and palette) and the
// ten styles compiled into the program (Fusion with a palette and a style sheet each). Names
// compare without regard to case. A look applies to every window of the program at once.
class StyleManager {
public:
    // "Windows" first, then the built-in styles.
    static QStringList StyleNames();
    // Makes the named style the active one and redraws every window in it; nothing happens when
    // it is active already. Throws std::runtime_error "Stil '<name>' nicht gefunden" for a name
    // no style bears, the name cut to its first 64 characters and "…"; the style in force then
    // stays.
    static void SetStyle(const QString& name);
    // SetStyle that reports a failure in the error box instead of throwing.
    static bool TrySetStyle(const QString& name);
    // The name of the style in force, as the program spells it; empty before the first SetStyle.
    static QString ActiveStyle();
};

}  // namespace quillon
