/*
 * Runs edit_target.exe as a child process and watches it from outside, through its window, found
 * by class and title, and through the file it writes. Both waits poll through waitUntil.
 */
#include "target_program.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

namespace quillon {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Tested before the deadline, so a condition that comes true during the last sleep still
    // counts.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 15);
        QThread::msleep(5);
    }
    return true;
}

QString TargetProgram::programPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("edit_target.exe"));
}

TargetProgram::TargetProgram(const QString& title) : title_(title) {
    output_ = folder_.filePath(QStringLiteral("received.txt"));
    process_.start(programPath(), {QDir::toNativeSeparators(output_), title});
}

// Ends the process before the members go, so folder_ is removed after its writer has stopped.
TargetProgram::~TargetProgram() {
    close();
}

std::uintptr_t TargetProgram::waitForWindow() {
    HWND window = nullptr;
    const std::wstring title = title_.toStdWString();
    waitUntil([&] {
        window = FindWindowW(L"QuillonEditTarget", title.c_str());
        return window != nullptr && IsWindowVisible(window);
    });
    return reinterpret_cast<std::uintptr_t>(window);
}

QByteArray TargetProgram::text() const {
    QFile file(output_);
    // A file that can't be opened yet reads as empty, so polling may begin before the program
    // creates it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TargetProgram::waitForText(const QByteArray& utf8) {
    return waitUntil([&] { return text() == utf8; });
}

void TargetProgram::close() {
    // Lets the destructor run after an explicit close().
    if (process_.state() == QProcess::NotRunning)
        return;
    if (HWND window = FindWindowW(L"QuillonEditTarget", title_.toStdWString().c_str()))
        PostMessageW(window, WM_CLOSE, 0, 0);
    if (!process_.waitForFinished(10000))
        process_.kill();
    // Collects the killed process; returns at once if it had already finished.
    process_.waitForFinished(5000);
}

}  // namespace quillon
