#include <gtest/gtest.h>

#include <QApplication>

// The layer needs a running application on Qt's windows platform, as in the program.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
