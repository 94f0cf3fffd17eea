#pragma once

#include <QString>
#include <QStringList>

namespace quillon::wayland {

// The user's menu entry of the program: a desktop file named after its reverse-DNS app id in the
// applications folder of the user's data folder. The desktop portal takes an app id only where a
// desktop file of that name exists, and GNOME 48+ and every desktop on xdg-desktop-portal 1.21+
// grant global shortcuts only to a program with an app id. An installed Quillon has its entry
// from `cmake --install`; a Quillon started from an unpacked folder or its build folder writes
// one itself, so that its hotkey works there too.
struct MenuEntryPlaces {
    QString dataHome;        // $XDG_DATA_HOME, else ~/.local/share; empty where neither is known
    QStringList systemDirs;  // $XDG_DATA_DIRS, else /usr/local/share and /usr/share
};

// The places of the running session, from its environment.
MenuEntryPlaces sessionMenuEntryPlaces();

enum class MenuEntryOutcome {
    Written,       // there was none: written, starting `program`
    AlreadyRight,  // the user's entry starts `program` already: left as it is
    Updated,       // the user's entry started a program that is gone (its folder moved): now `program`
    KeptOther,     // the user's entry starts another Quillon that exists (installed elsewhere): kept
    KeptSystem,    // the system's applications folder has the entry (a package of Quillon): none written
    Failed,        // no data folder, or the entry could not be read or written: `detail` says why
};

struct MenuEntryResult {
    MenuEntryOutcome outcome;
    QString path;    // the entry that names the app id now (or would have)
    QString detail;  // the program an entry kept starts, or the error
};

// The Exec value that starts `program` (an absolute path), as `cmake --install` writes it: the
// path as one quoted argument, in a desktop file's escaping.
QString menuEntryExec(const QString& program);

// Makes sure a desktop file of appId exists where the portal looks (see above), for the Quillon
// at `program`: the entry from `entryTemplate` (the installed one's, resources/desktop) with
// @QUILLON_DESKTOP_EXEC@ filled in. An entry of another Quillon is kept as long as the program it
// starts exists: its user installed it there, and this copy shares its app id all the same. One
// whose program is gone (the folder moved, or was removed) is updated to this one.
MenuEntryResult ensureMenuEntry(const QString& appId, const QString& program, const MenuEntryPlaces& places,
                                const QString& entryTemplate);

// ensureMenuEntry for the running program in this session, with the template built into the
// program; what it did is logged. Runs before the application connects to the desktop portal (Qt
// 6.10+ registers the app id with it as it starts).
void ensureOwnMenuEntry(const QString& appId);

}  // namespace quillon::wayland
