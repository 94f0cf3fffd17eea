#pragma once

#include <QString>
#include <filesystem>

namespace quillon {

class CodePage;

// Reads a snippet file into its text: the text up to the first Ctrl+Z, split into lines at
// every CR LF, lone CR (old Mac files) and lone LF, each line converted as a whole and followed
// by CR LF. Each file is read in the encoding it was written in, as far as its bytes tell:
// UTF-16 (little or big endian) when they start with its byte-order mark; UTF-8 when they start
// with the UTF-8 byte-order mark or are valid UTF-8 with at least one character beyond ASCII
// (no mark is part of the text); otherwise the code page given (the system's), or Windows-1252
// where that is UTF-8. Never throws; on a failure it returns what it had read so far. Anything
// but a plain file (a folder, a named pipe, a device) reads as the empty text. The path as the
// system keeps it reaches a file whose name is no UTF-8 (see file_names.h).
QString muster_lesen(const QString& path);
QString muster_lesen(const QString& path, const CodePage& codePage);
QString muster_lesen(const std::filesystem::path& path);
QString muster_lesen(const std::filesystem::path& path, const CodePage& codePage);

// The size in bytes of a snippet file, known before it is read; 0 where it is no plain file.
qint64 snippetFileSize(const std::filesystem::path& path);

// Writes a snippet text in the code page given, the system's by default (characters the code
// page lacks become "?"), followed by CR LF unless it already ends with CR LF, and replaces the
// file as a whole; throws IoError (German message naming the file). On a failure the old file
// stays as it was; a write-protected file is not replaced.
void muster_speichern(const QString& path, const QString& text);
void muster_speichern(const QString& path, const QString& text, const CodePage& codePage);

}  // namespace quillon
