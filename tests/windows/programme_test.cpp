/*
 * Checks the window behind Programm and the address filter of openWebPage. SetUp starts the
 * program and shows the window, then the tests call its click handlers directly and read the
 * result from the fake desktop's records.
 */
#include "program_fixture.h"
#include "toolkit/web_link.h"
#include "windows/programme.h"

namespace quillon {
namespace {

class OtherPrograms : public ProgramTest {
protected:
    void SetUp() override {
        putStartFiles();
        startProgram();
        Programm->show();
    }
};

TEST_F(OtherPrograms, WebseiteOpensTheHomePageAndTheWindowStays) {
    Programm->Button1Click();
    ASSERT_EQ(fake->startedFiles, std::vector<QString>{HomePageAddress});
    EXPECT_EQ(fake->calls.back(), QStringLiteral("openWebPage %1").arg(HomePageAddress));
    EXPECT_TRUE(Programm->isVisible());
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(OtherPrograms, BeendenHidesTheWindowUnchanged) {
    // A size picked by the test shows that hiding and showing again keeps the window instead of
    // rebuilding it.
    Programm->resize(600, 400);
    Programm->Button2Click();
    EXPECT_FALSE(Programm->isVisible());
    Programm->show();
    EXPECT_EQ(Programm->size(), QSize(600, 400));
}

TEST_F(OtherPrograms, OnlyWebAddressesAreHandedToTheDesktop) {
    for (const char* address : {"/bin/sh", "file:///bin/sh", "javascript:alert(1)", "https://", "ftp://quillon.example/"}) {
        SCOPED_TRACE(address);
        openWebPage(QString::fromLatin1(address));
    }
    EXPECT_TRUE(fake->startedFiles.empty());
    // The upper-case scheme must pass too, so exactly one start is recorded after the refused
    // ones.
    openWebPage(QStringLiteral("HTTP://quillon.example/a?b=c"));
    EXPECT_EQ(fake->startedFiles.size(), 1u);
}

}  // namespace
}  // namespace quillon
