#include <gtest/gtest.h>

#include "desktop/null_desktop.h"

namespace quillon {
namespace {

// On a window system without a desktop layer the start box says that nothing can be typed, names
// the window system and tells how to start Quillon where it can type.
TEST(NullDesktop, StartBoxNamesTheWindowSystemAndTheWayOut) {
    NullDesktop desktop(QStringLiteral("linuxfb"));
    const QString text = desktop.missingForTyping();
    EXPECT_TRUE(text.contains(QStringLiteral("\"linuxfb\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("QT_QPA_PLATFORM"))) << text.toStdString();
    EXPECT_FALSE(desktop.hotkeys().registerHotKey(nullptr, 1, 2, 0x4B));
}

}  // namespace
}  // namespace quillon
