// The home page and the online pages: the start-up reminder, the manuals, the address-change
// portal in the system's browser, and the attribute page's request on a card that was read.
#include "PagesCardBench.h"

#include "app/AppController.h"
#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

#include <QDir>
#include <QQuickItem>

using namespace guitest;
using namespace pagestest;

namespace {

TEST_F(PageTest, HomeReminderDecidesTheNextStart) {
    {
        GuiProgram& program = Start(StartSettings{"en", true});
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageHome"; }));
        ASSERT_TRUE(program.waitSettled());
        EXPECT_EQ(program.state(), "STATE_FIRST_RUN");
        EXPECT_FALSE(program.property("homeReminderCheckBox", "checked").toBool());
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.click("homeReminderCheckBox");
        EXPECT_TRUE(program.property("homeReminderCheckBox", "checked").toBool());
        EXPECT_TRUE(program.program().controller().getNotShowHelpStartUp());
    }
}

// The manuals built with the program open in the system's viewer; a manual that is not
// installed is reported, not opened.
TEST_F(PageTest, ManualsOpenAndAMissingOneIsReported) {
    GuiProgram& program = Start(StartSettings{"en", true});
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageHome"; }));
    for (const char* button : {"buttonUserManual", "buttonSdkManual"}) {
        const int opened = m_opened.urls.size();
        program.click(button);
        ASSERT_TRUE(program.waitFor([&] { return m_opened.urls.size() == opened + 1; })) << button;
        EXPECT_TRUE(m_opened.urls.last().endsWith(".pdf")) << m_opened.urls.last().toStdString();
        EXPECT_FALSE(program.popupShown());
    }

    const QString emptyFolder = QDir(QDir::tempPath()).filePath("no-manuals-here");
    QDir().mkpath(emptyFolder);
    program.program().settings().setExePath(emptyFolder);
    const int openedBefore = m_opened.urls.size();
    for (const char* button : {"buttonUserManual", "buttonSdkManual"}) {
        program.click(button);
        ASSERT_TRUE(program.waitFor([&] { return program.popupShown(); })) << button;
        const QString title = program.text("generalPopUpTitle");
        const QString body = TakePopup();
        EXPECT_EQ(title, "File not found") << button;
        EXPECT_TRUE(body.contains("not installed")) << button << body.toStdString();
    }
    EXPECT_EQ(m_opened.urls.size(), openedBefore);
}

TEST_F(PageTest, ChangeAddressOpensThePortal) {
    Insert("chip1-vob");
    GuiProgram& program = Start();
    Open(1, 1, "PageChangeAddress");
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.click("changeAddressButton");
    ASSERT_TRUE(program.waitFor([&] { return !m_opened.urls.isEmpty(); }));
    const bool testMode = program.program().controller().getTestMode();
    EXPECT_EQ(m_opened.urls.last(), testMode ? "https://preprod.eportal.gov.torlanda/servicos/alteracao-morada"
                                             : "https://eportal.gov.torlanda/servicos/alteracao-morada");
}

// With the plug-in beside the program the request is offered once the card has been read; a
// card removed takes it away again.
TEST_F(PageTest, AttributesRequestFollowsTheCard) {
    Insert("chip1-vob");
    GuiProgram& program = Start();
    Open(1, 0, "PageHOXANAttributes");
    ASSERT_TRUE(program.waitFor([&] { return !program.property("busyIndicator", "running").toBool(); }));
    const bool loaded = program.program().gapi().isPluginLoaded();
    EXPECT_EQ(program.property("loadAttributesButton", "enabled").toBool(), loaded);
    EXPECT_EQ(program.find("rectPluginFail") != nullptr, !loaded);
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("attributes");

    Remove();
    EXPECT_FALSE(TakePopup().isEmpty());
    EXPECT_FALSE(program.property("loadAttributesButton", "enabled").toBool());
    EXPECT_TRUE(program.find("loadAttributes") != nullptr);
}

// Every page of this area in each language, with a residence permit (every row shown).
class PagesInLanguages : public PageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PagesInLanguages, ScreenshotOfEveryPage) {
    Insert("chip1-kal");
    GuiProgram& program = Start(StartSettings{GetParam(), true});
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageHome"; }));
    ASSERT_TRUE(program.waitSettled());
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("home");

    Open(0, 0, "PageCardIdentify");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));
    ASSERT_TRUE(program.waitFor([&] { return program.property("photoImage", "status").toInt() == 1; }));
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("identity");
    program.click("exportPhotoButton");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPanel", "y").toDouble() == 0; }));
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("identity-export");

    const struct {
        int entry;
        const char* page;
        const char* filled;  // a value that shows once the page has read the card
    } pages[] = {{1, "PageCardOtherData", "cardVersionField"}, {2, "PageCardAdress", "addressField"}};
    for (const auto& page : pages) {
        Open(0, page.entry, page.page);
        ASSERT_TRUE(program.waitFor([&] { return program.text(page.filled) != ""; })) << page.page;
        EXPECT_EQ(program.faultyTexts(), QStringList()) << page.page;
        program.screenshot(page.page);
    }
    Open(1, 0, "PageHOXANAttributes");
    ASSERT_TRUE(program.waitFor([&] { return !program.property("busyIndicator", "running").toBool(); }));
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("attributes");
    Open(1, 1, "PageChangeAddress");
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("change-address");
}

INSTANTIATE_TEST_SUITE_P(Languages, PagesInLanguages, ::testing::Values("en", "pt", "fr"));

}  // namespace
