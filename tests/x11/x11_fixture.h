#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <vector>

#include "desktop/desktop.h"
#include "hotkey/x11/x11_desktop.h"
#include "support/x_session.h"

namespace quillon::testing {

// The session the test program started (tests/x11/main.cpp).
XSession& session();
void registerSession(XSession* s);

// A window of ours that answers hotkeys and remembers the ids.
class HotKeyWindow : public QWidget, public HotKeyReceiver {
public:
    void WMHotKey(quint16 id) override { received.push_back(id); }
    std::vector<quint16> received;
};

// Each test gets the real X11 desktop layer, installed fresh, on a "us" keyboard.
class X11Test : public ::testing::Test {
protected:
    X11Test();
    ~X11Test() override;

    // The desktop layer under test, installed as the program's desktop.
    X11Desktop& x11() { return *x11_; }

    QString path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    QTemporaryDir folder;

private:
    X11Desktop* x11_ = nullptr;
};

}  // namespace quillon::testing
