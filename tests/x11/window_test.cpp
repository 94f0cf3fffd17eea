/*
 * Checks window lookup, titles and activation against real xterms in the running X session. Each
 * xterm gets an output file in the test's temporary folder, so a key press can be traced to the
 * window that received it. The steps of the activation test build on each other, as each relies on
 * the window left in front.
 */
#include "x11_fixture.h"

namespace quillon::testing {
namespace {

class Windows : public X11Test {};

TEST_F(Windows, ActiveWindowAndTitleOfARealXterm) {
    struct Case {
        QString title;
        QString expected;
    };
    // Titles are read back up to 254 characters, so these 300 come back cut by 46.
    const QString longTitle = QString(300, QLatin1Char('x'));
    const Case cases[] = {
        {QStringLiteral("Grüße aus Köln"), QStringLiteral("Grüße aus Köln")},  // Latin-1 WM_NAME
        {QStringLiteral("Preis: 5 € – „gut“"), QStringLiteral("Preis: 5 € – „gut“")},
        {longTitle, longTitle.left(254)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const auto xterm = session().startXterm(c.title, path(QStringLiteral("out")));
        EXPECT_EQ(desktop().windows().windowInFront(), xterm);
        EXPECT_EQ(desktop().windows().titleOf(xterm), c.expected);
    }
    EXPECT_EQ(desktop().windows().titleOf(0), QString());
}

TEST_F(Windows, ActivationBringsTheWindowBackAndGivesItTheKeys) {
    const QString firstOut = path(QStringLiteral("first"));
    const auto first = session().startXterm(QStringLiteral("Erstes"), firstOut);
    const auto second = session().startXterm(QStringLiteral("Zweites"), path(QStringLiteral("second")));
    QWidget ours;
    ours.setWindowTitle(QStringLiteral("Quillon"));
    ours.show();
    // Showing a window takes effect asynchronously. Without this wait, first might be raised
    // before ours has covered the xterms.
    ASSERT_TRUE(waitUntil([&] { return desktop().windows().windowInFront() == desktop().windows().handleOf(&ours); }));
    EXPECT_NE(desktop().windows().windowInFront(), second);

    desktop().windows().bringToFront(first);
    // Settled when the calls return: the very next key lands in the window.
    EXPECT_EQ(desktop().windows().windowInFront(), first);
    // The key names no target window, so its arrival in firstOut proves that first has the
    // keyboard focus.
    session().xdotool({QStringLiteral("key"), QStringLiteral("q")});
    EXPECT_TRUE(waitUntil([&] { return fileContent(firstOut) == "q"; }));

    // A window that is gone is left alone.
    desktop().windows().bringToFront(0x7FFFFFF);
    EXPECT_EQ(desktop().windows().windowInFront(), first);
}

}  // namespace
}  // namespace quillon::testing
