#include "program_fixture.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include "data/options_record.h"
#include "hotkey/hotkey_values.h"
#include "hotkey/unit4.h"
#include "shell/decoder.h"
#include "shell/program.h"
#include "shell/unit1.h"
#include "shell/quillon_application.h"
#include "toolkit/program_values.h"
#include "toolkit/style_manager.h"
#include "windows/farben.h"

namespace quillon {

namespace {

// appDir must end in a slash, because file names are appended to it directly: "/tmp/x/" and
// "Styledat.txt" give "/tmp/x/Styledat.txt".
void resetProgramValues(const QString& appDir) {
    AppDir = appDir;
    VersionText = QStringLiteral("1.12");
    HelpFilePath.clear();
    Options = TOptRecord{};
    QuitRequested = 0;
    ApplicationTerminated = false;
    TrayRequestCount = 0;
    CurrentVKey = 0;
    SettingsHotKeyAtom = 0;
    TargetWindow = 0;
    DecodedText.clear();
    ActiveStyleName.clear();
    // The look the program entry sets before any window exists.
    StyleManager::SetStyle(QStringLiteral("Emerald Light Slate"));
}

}  // namespace

ProgramTest::ProgramTest() {
    auto desktopFake = std::make_unique<FakeDesktop>();
    // The raw pointer is taken before the move, which leaves desktopFake empty. The fixture does
    // not own the fake.
    fake = desktopFake.get();
    installDesktop(std::move(desktopFake));
    auto scripted = std::make_unique<ScriptedDialogs>();
    boxes = scripted.get();
    installDialogs(std::move(scripted));
    resetProgramValues(folder.path() + QLatin1Char('/'));
}

ProgramTest::~ProgramTest() {
    // Runs before the members are destroyed, so the temporary folder still exists while the
    // windows go.
    destroyWindows();
}

void ProgramTest::putFile(const QString& name, const QByteArray& bytes) {
    QFile file(AppDir + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ProgramTest::fileBytes(const QString& name) const {
    QFile file(AppDir + name);
    // A file that cannot be opened and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProgramTest::putStartFiles() {
    putFile(QStringLiteral("Quillon-Hilfe.chm"), "ITSF");
    putFile(QStringLiteral("Styledat.txt"), "Emerald Light Slate");
}

void ProgramTest::putBuiltHelpFile() {
    // QFile::copy refuses to overwrite, so an existing file of that name has to go first; if there
    // is none, the failed remove does no harm.
    QFile::remove(AppDir + QStringLiteral("Quillon-Hilfe.chm"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BUILT_HELP_FILE), AppDir + QStringLiteral("Quillon-Hilfe.chm")));
}

void ProgramTest::startProgram() {
    createWindows();
}

QSystemTrayIcon* trayIcon() {
    const auto icons = Form1->findChildren<QSystemTrayIcon*>(Qt::FindDirectChildrenOnly);
    return icons.isEmpty() ? nullptr : icons.front();
}

int trayIconCount() {
    return static_cast<int>(Form1->findChildren<QSystemTrayIcon*>(Qt::FindDirectChildrenOnly).size());
}

std::vector<ProgramTest::NoPlainFile> ProgramTest::noPlainSettingsFiles() const {
    const QString kfg = AppDir + QStringLiteral("Quillon.kfg");
    std::vector<NoPlainFile> ways = {
        {"a folder", [] { QDir(AppDir).mkdir(QStringLiteral("Quillon.kfg")); },
         QStringLiteral("Das ist ein Ordner, keine Datei")},
    };
#ifndef Q_OS_WIN
    ways.push_back({"a named pipe", [kfg] { mkfifo(kfg.toLocal8Bit().constData(), 0644); },
                    QStringLiteral("Das ist eine benannte Pipe, keine gewöhnliche Datei")});
    // The null device's numbers, where we may make a node: never a real device.
    const QString device = AppDir + QStringLiteral("geraet");
    if (QFile::exists(device) || mknod(device.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        ways.push_back({"a link to a device", [kfg, device] { QFile::link(device, kfg); },
                        QStringLiteral("Das ist ein Gerät, keine gewöhnliche Datei")});
#endif
    return ways;
}

int ProgramTest::fileTypeAt(const QString& path) {
    return static_cast<int>(std::filesystem::symlink_status(path.toStdString()).type());
}

void ProgramTest::removeAll(const QString& path) {
    std::filesystem::remove_all(path.toStdString());
}

}  // namespace quillon
