/*
 * Reads, replaces and deletes a small text file that holds one token, opening it afresh in each
 * call.
 */
#include "hotkey/wayland/restore_token_file.h"

#include <QFile>
#include <QSaveFile>

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

RestoreTokenFile::RestoreTokenFile(QString path) : path_(std::move(path)) {}

QString RestoreTokenFile::read() const {
    QFile file(path_);
    // A missing file is no error and is not logged, unlike one that cannot be opened.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(waylandLog) << "restore token file" << path_ << "unreadable:" << file.errorString();
        return {};
    }
    return QString::fromUtf8(file.readAll()).trimmed();
}

void RestoreTokenFile::save(const QString& token) const {
    // Writes go to a temporary file that replaces path_ only in commit(). A failing step stops the
    // chain before that, so an earlier token file stays as it was.
    QSaveFile file(path_);
    // The temporary file gets the owner-only permissions before the token is written into it.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(token.toUtf8()) >= 0 && file.commit();
    if (!written)
        qCWarning(waylandLog) << "restore token not saved to" << path_ << ":" << file.errorString();
}

void RestoreTokenFile::remove() const {
    QFile file(path_);
    if (file.exists() && !file.remove())
        qCWarning(waylandLog) << "spent restore token not removed from" << path_ << ":" << file.errorString();
}

}  // namespace quillon::wayland
