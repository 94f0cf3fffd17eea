#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>

namespace quillon {

// The edit box program of the tests, started beside this test program: it writes what it
// receives to a file.
class TargetProgram {
public:
    explicit TargetProgram(const QString& title);
    ~TargetProgram();

    // Its window once it is on the screen; 0 when it did not come within the bound.
    std::uintptr_t waitForWindow();
    // Waits until the file holds exactly these bytes; false when it did not within the bound.
    bool waitForText(const QByteArray& utf8);
    QByteArray text() const;
    void close();

    static QString programPath();

private:
    QString title_;
    QTemporaryDir folder_;
    QString output_;
    QProcess process_;
};

// Handles Qt's events until the condition holds, at most timeoutMs.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

}  // namespace quillon
