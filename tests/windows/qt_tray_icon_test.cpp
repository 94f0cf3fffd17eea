/*
 * Drives notifyQtTrayIcon, which turns Windows-style tray requests into QSystemTrayIcon children
 * of the owner widget. The tests send add and delete requests, then inspect the owner's children.
 * In the other direction they emit the icon's activated signal and read what arrives at the
 * owner's callback.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "desktop/qt_tray_icon.h"

namespace quillon {
namespace {

// Being both a widget and a TrayCallbackReceiver lets it parent the icons and receive their
// messages, which it records in order.
class Owner : public QWidget, public TrayCallbackReceiver {
public:
    std::vector<std::pair<quintptr, quintptr>> messages;
    void WMTASKBAREVENT(quintptr wParam, quintptr lParam) override { messages.emplace_back(wParam, lParam); }
};

NotifyIconData registration(QWidget* owner, quint32 id) {
    NotifyIconData data;
    data.hWnd = owner;
    data.uID = id;
    // The flags are distinct bits, so adding them equals combining them with OR.
    data.uFlags = NIF_MESSAGE + NIF_ICON + NIF_TIP;
    data.uCallbackMessage = WM_TASKBAREVENT;
    data.hIcon = QIcon(QStringLiteral(":/images/trayicon.png"));
    data.szTip = QStringLiteral("Textdateien");
    return data;
}

QList<QSystemTrayIcon*> iconsOf(const QWidget& owner) {
    return owner.findChildren<QSystemTrayIcon*>();
}

TEST(QtTrayIcon, AddIsSingleAndDeleteRemoves) {
    Owner owner;
    EXPECT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(&owner, 1)));
    // A second add with the same owner and id is refused and leaves the first icon alone.
    EXPECT_FALSE(notifyQtTrayIcon(NIM_ADD, registration(&owner, 1)));
    ASSERT_EQ(iconsOf(owner).size(), 1);
    EXPECT_EQ(iconsOf(owner)[0]->toolTip(), QStringLiteral("Textdateien"));
    EXPECT_FALSE(iconsOf(owner)[0]->icon().isNull());

    EXPECT_TRUE(notifyQtTrayIcon(NIM_DELETE, registration(&owner, 1)));
    EXPECT_TRUE(iconsOf(owner).isEmpty());
    EXPECT_FALSE(notifyQtTrayIcon(NIM_DELETE, registration(&owner, 1)));
    // Once deleted, the id is free to be added again.
    EXPECT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(&owner, 1)));
}

TEST(QtTrayIcon, MouseActionsReachTheOwnerAsWindowsMouseMessages) {
    Owner owner;
    ASSERT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(&owner, 1)));
    QSystemTrayIcon* icon = iconsOf(owner).at(0);
    // Each pair expected holds the icon's id, here 1, and then the mouse message. An empty list
    // means that the activation must send nothing.
    const std::pair<QSystemTrayIcon::ActivationReason, std::vector<std::pair<quintptr, quintptr>>> cases[] = {
        {QSystemTrayIcon::DoubleClick, {{1, WM_LBUTTONDBLCLK}}},
        {QSystemTrayIcon::Context, {{1, WM_RBUTTONDOWN}}},
        {QSystemTrayIcon::Trigger, {}},
        {QSystemTrayIcon::MiddleClick, {}},
    };
    for (const auto& [reason, expected] : cases) {
        SCOPED_TRACE(reason);
        owner.messages.clear();
        emit icon->activated(reason);
        EXPECT_EQ(owner.messages, expected);
    }
}

TEST(QtTrayIcon, IconsOfOneOwnerAreKeptApartByIdAndGoWithTheirOwner) {
    auto owner = std::make_unique<Owner>();
    ASSERT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(owner.get(), 1)));
    ASSERT_TRUE(notifyQtTrayIcon(NIM_ADD, registration(owner.get(), 2)));
    EXPECT_EQ(iconsOf(*owner).size(), 2);

    // QPointer turns null when its object is destroyed, so it can show that the icon died with its
    // owner.
    QPointer<QSystemTrayIcon> icon = iconsOf(*owner).at(0);
    owner.reset();
    EXPECT_TRUE(icon.isNull());
}

TEST(QtTrayIcon, WithoutOwnerOrWithAnUnknownMessageNothingIsAdded) {
    Owner owner;
    EXPECT_FALSE(notifyQtTrayIcon(NIM_ADD, registration(nullptr, 1)));
    EXPECT_FALSE(notifyQtTrayIcon(1 /* NIM_MODIFY */, registration(&owner, 1)));
    EXPECT_TRUE(iconsOf(owner).isEmpty());
}

}  // namespace
}  // namespace quillon
