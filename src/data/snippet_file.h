#pragma once

#include <QString>

namespace quillon {

class CodePage;

// Reads a snippet file: every line followed by CR LF. Never throws; on a failure it returns
// what it had read so far.
QString muster_lesen(const QString& path);
QString muster_lesen(const QString& path, const CodePage& codePage);

// Writes a snippet text and replaces the file as a whole; throws IoError (German message
// naming the file). On a failure the old file stays as it was.
void muster_speichern(const QString& path, const QString& text);
void muster_speichern(const QString& path, const QString& text, const CodePage& codePage);

}  // namespace quillon
