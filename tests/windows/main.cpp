/*
 * Builds the application object that the window tests run under; the platform has to be chosen
 * before that object exists.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "shell/quillon_application.h"

int main(int argc, char** argv) {
    // Window tests never need a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_INIT_RESOURCE(quillon);
    ::testing::InitGoogleTest(&argc, argv);
    quillon::QuillonApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
