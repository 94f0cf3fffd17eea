#pragma once

#include <QByteArray>
#include <QPalette>
#include <QString>
#include <vector>

namespace quillon {

// One of the program's own looks: a name, a palette for Fusion and a small style sheet.
struct StyleDefinition {
    QString name;
    QPalette palette;
    QString styleSheet;
};

// Reads a style file. The file has three sections:
//   [Style]   Name=<the style's name>
//   [Palette] <colour role>=#rrggbb, one a line (Window, WindowText, Base, Text, Button, ...)
//   [Sheet]   the style sheet, to the end of the file
// Lines starting with ';' before [Sheet] are comments. Throws std::runtime_error naming `origin`
// for a malformed file; the built-in files are checked by the tests.
StyleDefinition parseStyleFile(const QByteArray& content, const QString& origin);

// The styles compiled into the program (resources/styles/*.style), in the order of their file names.
const std::vector<StyleDefinition>& builtInStyles();

}  // namespace quillon
