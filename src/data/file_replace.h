#pragma once

#include <QByteArrayView>
#include <QString>

namespace quillon {

// Replaces the file at path as a whole with bytes: they go into a temporary file in the same
// folder, which is then renamed over the old file, so that a failure at any step leaves the old
// file exactly as it was and no temporary file behind. The old file's permissions are kept.
// A write-protected file (no write permission for us, or no write bit at all, which also holds
// for the superuser) is not replaced, nor is anything that is no plain file (a folder, a device,
// a named pipe, or a link to one); a link to a plain file has that file replaced.
// Returns the German reason of a failure, or an empty string on success.
QString replaceFile(const QString& path, QByteArrayView bytes);

}  // namespace quillon
