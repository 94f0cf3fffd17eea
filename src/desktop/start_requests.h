#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

namespace quillon {

// A later start of the program from the same folder hands its request to the Quillon already
// running there and ends: the running Quillon listens on a local socket that only its own user
// can reach. "quillon --picker" asks for the picker (the hotkey on desktops that let no program
// grab keys: the user binds the command to Ctrl+key in the desktop's settings); a plain start
// asks for the main window in front.
class StartRequests : public QObject {
    Q_OBJECT

public:
    enum class Request { Front, Picker };

    // One name per user and program folder, so that two installed copies keep apart.
    static QString socketNameFor(const QString& appDir);

    // Hands the request to the Quillon listening on socketName; false when none is. Where the
    // desktop lets only the program in front move the focus, beforeSending passes that right on.
    static bool handToRunningInstance(const QString& socketName, Request request,
                                      const std::function<void()>& beforeSending = {});

    explicit StartRequests(QString socketName, QObject* parent = nullptr);

    // Starts listening. A socket left behind by a Quillon that has ended is taken over; one that
    // a running Quillon holds is not (false, with a log line).
    bool listen();
    bool listening() const { return server_.isListening(); }

signals:
    void frontRequested();
    // Where nothing answers picker requests (a desktop whose hotkey is reserved), a picker
    // request brings the main window to the front instead.
    void pickerRequested();

private:
    void onNewConnection();
    void answer(Request request);

    QString socketName_;
    QLocalServer server_;
};

}  // namespace quillon
