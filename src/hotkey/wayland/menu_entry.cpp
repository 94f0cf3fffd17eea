#include "hotkey/wayland/menu_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include "hotkey/wayland/wayland_log.h"

namespace quillon::wayland {

MenuEntryPlaces sessionMenuEntryPlaces() {
    MenuEntryPlaces places;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(dataHome))
        places.dataHome = dataHome;
    else if (QDir::isAbsolutePath(home))
        places.dataHome = home + QStringLiteral("/.local/share");
    for (const QString& dir : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            places.systemDirs << dir;
    if (places.systemDirs.isEmpty())
        places.systemDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return places;
}

QString menuEntryExec(const QString& program) {
    QString quoted = program;
    for (const QChar special : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        quoted.replace(special, QStringLiteral("\\") + special);
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A folder's name is the user's: a line end in it would end the Exec line and start a key of
    // its own, and a % would be read as a field code. Both are written in the file's escapes.
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    quoted.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// The value of Exec in the entry's [Desktop Entry] group, as written; empty where there is none.
QString execValue(const QByteArray& entry) {
    bool inMainGroup = false;
    for (const QByteArray& rawLine : entry.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

// A desktop file's escaping undone: \s, \n, \t, \r and \\; other backslashes stay for the
// argument quoting.
QString unescapedValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const char next = value.at(++i).toLatin1();
            switch (next) {
            case 's': c = QLatin1Char(' '); break;
            case 'n': c = QLatin1Char('\n'); break;
            case 't': c = QLatin1Char('\t'); break;
            case 'r': c = QLatin1Char('\r'); break;
            case '\\': break;
            default:
                out += c;
                c = value.at(i);
            }
        }
        out += c;
    }
    return out;
}

// The program an Exec value starts: its first argument, unquoted.
QString programOfExec(const QString& exec) {
    const QString value = unescapedValue(exec);
    if (!value.startsWith(QLatin1Char('"')))
        return value.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    QString program;
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('"'))
            return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
            ++i;
        program += value.at(i);
    }
    return {};  // no closing quote
}

MenuEntryResult writeEntry(MenuEntryOutcome outcome, const QString& path, const QString& program,
                           const QString& entryTemplate) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {MenuEntryOutcome::Failed, path, QStringLiteral("its folder cannot be made")};
    QString entry = entryTemplate;
    entry.replace(QStringLiteral("@QUILLON_DESKTOP_EXEC@"), menuEntryExec(program));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit())
        return {MenuEntryOutcome::Failed, path, file.errorString()};
    return {outcome, path, program};
}

}  // namespace

MenuEntryResult ensureMenuEntry(const QString& appId, const QString& program, const MenuEntryPlaces& places,
                                const QString& entryTemplate) {
    const QString name = QStringLiteral("/applications/") + appId + QStringLiteral(".desktop");
    if (places.dataHome.isEmpty())
        return {MenuEntryOutcome::Failed, name, QStringLiteral("neither XDG_DATA_HOME nor HOME is set")};
    const QString path = places.dataHome + name;
    QFile existing(path);
    if (!existing.exists()) {
        for (const QString& dir : places.systemDirs)
            if (QFileInfo::exists(dir + name))
                return {MenuEntryOutcome::KeptSystem, dir + name, {}};
        return writeEntry(MenuEntryOutcome::Written, path, program, entryTemplate);
    }
    if (!existing.open(QIODevice::ReadOnly))
        return {MenuEntryOutcome::Failed, path, existing.errorString()};
    const QString exec = execValue(existing.readAll());
    if (exec == menuEntryExec(program))
        return {MenuEntryOutcome::AlreadyRight, path, program};
    const QString other = programOfExec(exec);
    const bool otherExists = QDir::isAbsolutePath(other) ? QFileInfo::exists(other)
                                                          : !other.isEmpty() && !QStandardPaths::findExecutable(other).isEmpty();
    if (otherExists)
        return {MenuEntryOutcome::KeptOther, path, other};
    return writeEntry(MenuEntryOutcome::Updated, path, program, entryTemplate);
}

void ensureOwnMenuEntry(const QString& appId) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        qCWarning(waylandLog).noquote() << watched::kMenuEntry << "the program's own path is unknown:"
                                        << QString::fromStdString(error.message());
        return;
    }
    QFile templateFile(QStringLiteral(":/menu-entry/quillon.desktop.in"));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        qCWarning(waylandLog).noquote() << watched::kMenuEntry << "the built-in template is missing:"
                                        << templateFile.errorString();
        return;
    }
    const QString program = QString::fromStdString(self.string());
    const MenuEntryResult result =
            ensureMenuEntry(appId, program, sessionMenuEntryPlaces(), QString::fromUtf8(templateFile.readAll()));
    switch (result.outcome) {
    case MenuEntryOutcome::Written:
        qCInfo(waylandLog).noquote() << watched::kMenuEntryWritten << result.path << "starts" << program;
        break;
    case MenuEntryOutcome::AlreadyRight:
        qCInfo(waylandLog).noquote() << watched::kMenuEntryRight << result.path;
        break;
    case MenuEntryOutcome::Updated:
        qCInfo(waylandLog).noquote() << watched::kMenuEntry << "updated:" << result.path << "starts" << program
                                     << "instead of a program that is gone";
        break;
    case MenuEntryOutcome::KeptOther:
        qCInfo(waylandLog).noquote() << watched::kMenuEntry << "kept:" << result.path << "starts the Quillon" << result.detail
                                     << "; this one shares its app id";
        break;
    case MenuEntryOutcome::KeptSystem:
        qCInfo(waylandLog).noquote() << watched::kMenuEntry << "the system's" << result.path << "names the app id";
        break;
    case MenuEntryOutcome::Failed:
        qCWarning(waylandLog).noquote() << watched::kMenuEntry << "not written:" << result.path << "-" << result.detail
                                        << "; the desktop may refuse the hotkey without it";
        break;
    }
}

}  // namespace quillon::wayland
