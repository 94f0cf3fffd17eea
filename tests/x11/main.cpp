#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "x11_fixture.h"

// One private X server with openbox for the whole run; the application is a client of it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<quillon::testing::XSession> session;
    if (!::testing::GTEST_FLAG(list_tests)) {
        session = std::make_unique<quillon::testing::XSession>();
        quillon::testing::registerSession(session.get());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
