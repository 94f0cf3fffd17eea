#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

struct chmFile;

namespace quillon {

// The help file: a compiled HTML help archive, read with chmlib. Topics are named by their path
// inside the archive ("/start.htm").
class HelpFile {
public:
    // Throws IoError when the file cannot be opened as a help archive.
    explicit HelpFile(const QString& path);
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    const QString& path() const { return path_; }
    bool contains(const QString& pathInArchive) const;
    // The bytes of one object of the archive; nullopt when it has none of that name.
    std::optional<QByteArray> read(const QString& pathInArchive) const;
    // The topic a context number leads to, or an empty string when the file maps no topic to it.
    QString topicFor(quint32 context) const;
    // The topic shown when no other is asked for; empty when the file names none.
    QString defaultTopic() const;

private:
    QString existingTopic(const QByteArray& storedName) const;

    QString path_;
    chmFile* file_ = nullptr;
};

// The readers of the archive's context tables, on their raw bytes. They never read outside the
// given bytes, whatever those hold.

// The name that /#IVB and /#STRINGS give a context number; nullopt when the number is not mapped.
std::optional<QByteArray> contextTopicName(const QByteArray& ivb, const QByteArray& strings, quint32 context);
// An entry of /#SYSTEM: where its data starts and how many bytes it has.
struct SystemEntry {
    qsizetype data;
    qsizetype length;
};
// The first entry of /#SYSTEM with this code; nullopt when there is none (or the table breaks
// off before it).
std::optional<SystemEntry> findSystemEntry(const QByteArray& system, quint16 code);
// The default topic's name in /#SYSTEM; nullopt when it holds none.
std::optional<QByteArray> systemDefaultTopic(const QByteArray& system);
// The topic a stored name means in the archive. The compiler stores some names with the path of
// the folder it ran in ("/tmp/build/start.htm"), so the name is tried as it is and then with one
// leading folder less at a time, until `exists` accepts one; empty when none is accepted.
QString topicInArchive(const QByteArray& storedName, const std::function<bool(const QString&)>& exists);

}  // namespace quillon
