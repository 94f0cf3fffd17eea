#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace quillon::wayland {

// "quillon --picker", the hotkey on desktops that let no program grab keys: the user binds the
// command to Ctrl+key in the desktop's settings. The running Quillon listens on a local socket
// that only its own user can reach; a later start with --picker hands the request over there and
// ends at once, or, finding no running Quillon, starts as usual.
class PickerRequests : public QObject {
    Q_OBJECT

public:
    // One name per user and program folder, so that two installed copies keep apart.
    static QString socketNameFor(const QString& appDir);

    // Hands a picker request to the Quillon listening on socketName; false when none is.
    static bool handToRunningInstance(const QString& socketName);

    explicit PickerRequests(QString socketName, QObject* parent = nullptr);

    // Starts listening. A socket left behind by a Quillon that has ended is taken over; one that
    // a running Quillon holds is not (false, with a log line).
    bool listen();

signals:
    void pickerRequested();

private:
    void onNewConnection();

    QString socketName_;
    QLocalServer server_;
};

}  // namespace quillon::wayland
