#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>
#include <functional>

#include "desktop/launcher.h"

namespace quillon {

// How every desktop's launcher answers the start of the updater: the program given by its full
// path, the folder it runs in, and the Windows result code (above 32: started).
struct LauncherCase {
    enum class Put {
        Nothing,      // the folder holds no program
        NoFolder,     // neither the folder nor the program exists
        NotAProgram,  // a file that no system can run
        Program,      // a program of the platform that notes the folder it runs in
    };
    const char* name;
    Put put;
    int expected;  // 0: started
};

inline constexpr LauncherCase kLauncherCases[] = {
    {"program missing", LauncherCase::Put::Nothing, 2},
    {"folder missing", LauncherCase::Put::NoFolder, 3},
    {"not a program", LauncherCase::Put::NotAProgram, 11},
    {"program started", LauncherCase::Put::Program, 0},
};

// The bytes of a file that looks like a Windows program at first sight but is none.
inline const QByteArray kNotAProgram = QByteArrayLiteral("MZ\x90\0 kein Programm");

// The marker a started Program case leaves in its working folder.
inline const QString kStartedMarker = QStringLiteral("gestartet.txt");

// Runs one case in an empty folder `dir`: `putProgram(path)` puts the platform's program there.
// Gives the launcher's result; a started program has left its marker in `dir` when this returns.
inline int runLauncherCase(Launcher& launcher, const LauncherCase& c, const QString& dir,
                           const std::function<void(const QString&)>& putProgram) {
    QString folder = dir;
    const QString program = QStringLiteral("Update.Exe");
    switch (c.put) {
    case LauncherCase::Put::Nothing:
        break;
    case LauncherCase::Put::NoFolder:
        folder = QDir(dir).filePath(QStringLiteral("weg"));
        break;
    case LauncherCase::Put::NotAProgram: {
        QFile file(QDir(dir).filePath(program));
        if (file.open(QIODevice::WriteOnly))
            file.write(kNotAProgram);
        file.setPermissions(file.permissions() | QFile::ExeOwner);
        break;
    }
    case LauncherCase::Put::Program:
        putProgram(QDir(dir).filePath(program));
        break;
    }
    const int result = launcher.startProgram(QDir(folder).filePath(program), folder);
    if (c.put == LauncherCase::Put::Program && result > 32) {
        const QDeadlineTimer deadline(15000);
        while (!QFile::exists(QDir(dir).filePath(kStartedMarker)) && !deadline.hasExpired())
            QThread::msleep(15);
    }
    return result;
}

}  // namespace quillon
