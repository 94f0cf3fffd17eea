#pragma once

#include <QString>

namespace quillon::wayland {

// The portal's restore token, kept in a file beside the program so that the desktop asks the
// user only once whether Quillon may type. Whoever holds the token can start a keyboard session
// without the question, so the file is readable by its owner only and is replaced atomically
// (never left half-written). Failures only cost the question at the next start: they are logged,
// never thrown. The token itself never appears in a log line.
class RestoreTokenFile {
public:
    explicit RestoreTokenFile(QString path);

    const QString& path() const { return path_; }

    // The saved token; empty when there is none or it cannot be read.
    QString read() const;
    void save(const QString& token) const;
    // A token is good for one session only: a spent one is removed.
    void remove() const;

private:
    QString path_;
};

}  // namespace quillon::wayland
