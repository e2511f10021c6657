// The application shell as a person uses it: every entry of the main and bottom menus and every
// page below them, reached with the mouse in each interface language, with a screenshot of each
// page; the keyboard paths through the menus; the start states.
#include "GuiHarness.h"

#include <QQuickItem>
#include <QPointer>
#include <QQuickWindow>

#include <vector>

using namespace guitest;

namespace {

struct MenuEntry {
    const char* itemName;            // mainMenuItemN / bottomMenuItemN
    std::vector<const char*> pages;  // the pages of its sub-menu, in order
};

const std::vector<MenuEntry> kMainMenu = {
    {"mainMenuItem0", {"PageCardIdentify", "PageCardOtherData", "PageCardNotes", "PageCardNotesPrivate"}},
    {"mainMenuItem1", {"PageHOXANAttributes", "PageChangeAddress"}},
    {"mainMenuItem2", {"PageServicesSignHelp", "PageServicesSignSimple", "PageServicesSignAdvanced"}},
    {"mainMenuItem3",
     {"PageSecurityCertificates", "PageSecurityPinCodes", "PageAuthenticationActivation", "PageSignatureActivation"}},
};
const std::vector<MenuEntry> kBottomMenu = {
    {"bottomMenuItem0",
     {"PageDefinitionsSignature", "PageDefinitionsApp", "PageDefinitionsSignSettings", "PageDefinitionsData"}},
    {"bottomMenuItem1", {"PageHelpDocOnline", "PageHelpAbout"}},
};

// A few texts of the shell in each language: the translation of that language is what shows.
struct Wording {
    const char* language;
    const char* cardMenu;
    const char* identityEntry;
    const char* settingsEntry;
    const char* versionLabel;
};
const Wording kWording[] = {
    {"en", "CARD", "Identity", "Settings", "Version 1.9.8"},
    {"pt", "CARTÃO", "Identidade", "Definições", "Versão 1.9.8"},
    {"fr", "CARTE", "Identité", "Réglages", "Version 1.9.8"},
};

bool Expands(const char* page) {
    return QString::fromLatin1(page) == "PageServicesSignSimple" ||
           QString::fromLatin1(page) == "PageServicesSignAdvanced";
}

class ShellLanguages : public ::testing::TestWithParam<Wording> {};

// Opens each page of one menu entry from its sub-menu and checks what shows.
void WalkSubMenu(GuiProgram& program, const MenuEntry& entry) {
    ASSERT_EQ(program.property("subMenuList", "count").toInt(), static_cast<int>(entry.pages.size())) << entry.itemName;
    for (size_t i = 0; i < entry.pages.size(); ++i) {
        const QString page = QString::fromLatin1(entry.pages[i]);
        program.click(QStringLiteral("subMenuItem%1").arg(i));
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == page; })) << page.toStdString();
        ASSERT_TRUE(program.waitSettled());
        // Without a card, a page that reads one reports it; the user closes the report.
        program.dismissPopup();
        EXPECT_EQ(program.state(), Expands(entry.pages[i]) ? "STATE_EXPAND" : "STATE_NORMAL") << page.toStdString();
        EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), static_cast<int>(i));
        EXPECT_EQ(program.faultyTexts(), QStringList()) << page.toStdString();
        program.screenshot(page);
        if (Expands(entry.pages[i])) {
            // The yellow strip leads back to the sub-menu and its first page, the signature help.
            program.click(QStringLiteral("mouseAreaSubMenuViewReduced"));
            ASSERT_TRUE(program.waitSettled());
            EXPECT_EQ(program.state(), "STATE_NORMAL");
            EXPECT_EQ(program.pageName(), "PageServicesSignHelp");
            EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 0);
        }
    }
}

}  // namespace

TEST_P(ShellLanguages, EveryMenuEntryLeadsToItsPages) {
    const Wording& wording = GetParam();
    GuiProgram program({}, StartSettings{wording.language});
    EXPECT_EQ(program.state(), "STATE_HOME");
    EXPECT_EQ(program.text("titleBarText"), "Torlanda eID");
    EXPECT_EQ(program.text("mainMenuText0"), QString::fromUtf8(wording.cardMenu));
    EXPECT_EQ(program.text("bottomMenuText0"), QString::fromUtf8(wording.settingsEntry));
    EXPECT_EQ(program.text("versionLabel"), QString::fromUtf8(wording.versionLabel));
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("home");

    for (const MenuEntry& entry : kMainMenu) {
        program.click(QString::fromLatin1(entry.itemName));
        ASSERT_TRUE(program.waitSettled());
        program.dismissPopup();
        EXPECT_EQ(program.state(), "STATE_NORMAL");
        EXPECT_EQ(program.pageName(), entry.pages.front());
        WalkSubMenu(program, entry);
    }

    for (const MenuEntry& entry : kBottomMenu) {
        program.click(QString::fromLatin1(entry.itemName));
        ASSERT_TRUE(program.waitSettled());
        program.dismissPopup();
        EXPECT_EQ(program.property("mainMenuList", "currentIndex").toInt(), -1);
        EXPECT_EQ(program.pageName(), entry.pages.front());
        WalkSubMenu(program, entry);
    }

    // The version label opens the about page under help.
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitSettled());
    program.dismissPopup();
    EXPECT_EQ(program.text("subMenuText0"), QString::fromUtf8(wording.identityEntry));
    program.click("versionLabel");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageHelpAbout"; }));
    EXPECT_EQ(program.property("mainMenuBottomList", "currentIndex").toInt(), 1);
    EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 1);

    // The logo goes home; the page and the sub-menu stay behind it.
    program.click("imageLogo");
    ASSERT_TRUE(program.waitSettled());
    EXPECT_EQ(program.state(), "STATE_HOME");
    EXPECT_EQ(program.property("mainMenuBottomList", "currentIndex").toInt(), -1);
}

INSTANTIATE_TEST_SUITE_P(Shell, ShellLanguages, ::testing::ValuesIn(kWording),
                         [](const ::testing::TestParamInfo<Wording>& info) {
                             return std::string(info.param.language);
                         });

TEST(ShellStart, StartHelpShowsTheHomePageBesideAWideMainMenu) {
    StartSettings start;
    start.showStartHelp = true;
    GuiProgram program({}, start);
    EXPECT_EQ(program.state(), "STATE_FIRST_RUN");
    EXPECT_EQ(program.pageName(), "PageHome");
    EXPECT_EQ(program.property("mainMenuList", "currentIndex").toInt(), -1);
    EXPECT_TRUE(program.property("logoButton", "activeFocus").toBool());
    program.screenshot("first-run");

    // From the start help, a menu entry opens the three columns.
    program.click("mainMenuItem3");
    ASSERT_TRUE(program.waitSettled());
    EXPECT_EQ(program.state(), "STATE_NORMAL");
    EXPECT_EQ(program.pageName(), "PageSecurityCertificates");
}

TEST(ShellStart, WithoutAnimationsStatesChangeAtOnce) {
    StartSettings start;
    start.animations = false;
    GuiProgram program({}, start);
    program.click("mainMenuItem1");
    // No waiting: the columns are at their widths as soon as the press is handled.
    const double all = program.item("mainView")->width();
    EXPECT_NEAR(program.item("contentPagesView")->width(), 0.5 * all, 0.5);
    EXPECT_EQ(program.pageName(), "PageHOXANAttributes");
}

// Keys alone: from the logo into the main menu, along it and into the bottom menu, into a
// sub-menu, round it, and home again with a back key.
TEST(ShellKeyboard, MenusAreReachedAndOpenedWithKeys) {
    GuiProgram program;
    ASSERT_TRUE(program.property("logoButton", "activeFocus").toBool());
    program.key(Qt::Key_Down);
    EXPECT_EQ(program.property("mainMenuList", "currentIndex").toInt(), 0);
    EXPECT_TRUE(program.property("mainMenuList", "activeFocus").toBool());

    program.key(Qt::Key_Down);
    program.key(Qt::Key_Tab);
    EXPECT_EQ(program.property("mainMenuList", "currentIndex").toInt(), 2);
    program.key(Qt::Key_Down);
    program.key(Qt::Key_Down);  // past the last main entry: the bottom menu's first
    EXPECT_EQ(program.property("mainMenuList", "currentIndex").toInt(), -1);
    EXPECT_EQ(program.property("mainMenuBottomList", "currentIndex").toInt(), 0);
    EXPECT_TRUE(program.property("mainMenuBottomList", "activeFocus").toBool());
    program.key(Qt::Key_Up);  // back before the first bottom entry: the main menu's last
    EXPECT_EQ(program.property("mainMenuList", "currentIndex").toInt(), 3);
    EXPECT_EQ(program.property("mainMenuBottomList", "currentIndex").toInt(), -1);

    program.key(Qt::Key_Return);
    ASSERT_TRUE(program.waitSettled());
    EXPECT_EQ(program.state(), "STATE_NORMAL");
    EXPECT_EQ(program.pageName(), "PageSecurityCertificates");
    // The page reports the missing card; closing the report gives the focus back to the sub-menu.
    program.dismissPopup();
    EXPECT_TRUE(program.property("subMenuList", "activeFocus").toBool());

    program.key(Qt::Key_Up);  // round from the first to the last
    EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 3);
    program.key(Qt::Key_Down);
    EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 0);
    program.key(Qt::Key_Down);
    program.key(Qt::Key_Space);
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageSecurityPinCodes"; }));
    program.dismissPopup();
    // The PIN page takes the focus on its first tab, where a back key gives the focus back to the
    // sub-menu, and the next one goes home.
    program.key(Qt::Key_Escape);
    EXPECT_TRUE(program.waitFor([&] { return program.property("subMenuList", "activeFocus").toBool(); }));

    program.key(Qt::Key_Escape);
    ASSERT_TRUE(program.waitSettled());
    EXPECT_EQ(program.state(), "STATE_HOME");
    EXPECT_EQ(program.pageName(), "");
    EXPECT_EQ(program.property("subMenuList", "count").toInt(), 0);
    EXPECT_TRUE(program.property("mainMenuList", "activeFocus").toBool());
}

TEST(ShellKeyboard, BottomMenuOpensWithReturnAndTabLeavesForTheLogo) {
    GuiProgram program;
    program.key(Qt::Key_Backtab);  // from the logo to the bottom menu's help entry
    EXPECT_EQ(program.property("mainMenuBottomList", "currentIndex").toInt(), 1);
    program.key(Qt::Key_Tab);  // past the last bottom entry: the logo
    EXPECT_TRUE(program.property("logoButton", "activeFocus").toBool());
    EXPECT_EQ(program.property("mainMenuBottomList", "currentIndex").toInt(), -1);

    program.key(Qt::Key_Backtab);
    program.key(Qt::Key_Up);
    EXPECT_EQ(program.property("mainMenuBottomList", "currentIndex").toInt(), 0);
    program.key(Qt::Key_Return);
    ASSERT_TRUE(program.waitSettled());
    EXPECT_EQ(program.pageName(), "PageDefinitionsSignature");
    EXPECT_EQ(program.property("subMenuList", "count").toInt(), 4);
    // Without a card the page says so; closed, the report gives the focus back to the sub-menu.
    EXPECT_TRUE(program.dismissPopup());
    EXPECT_TRUE(program.property("subMenuList", "activeFocus").toBool());
}

TEST(ShellNavigation, PressingTheCurrentSubMenuEntryReloadsItsPage) {
    GuiProgram program;
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitSettled());
    program.dismissPopup();
    QObject* first = program.property("pageLoader", "item").value<QObject*>();
    ASSERT_NE(first, nullptr);
    QPointer<QObject> watch(first);
    program.click("subMenuItem0");
    ASSERT_TRUE(program.waitFor([&] { return watch.isNull(); }));
    EXPECT_EQ(program.pageName(), "PageCardIdentify");
}

TEST(ShellNavigation, TheExpandedStateFlagFollowsItsTransitions) {
    GuiProgram program;
    program.click("mainMenuItem2");
    ASSERT_TRUE(program.waitSettled());
    program.click("subMenuItem1");
    ASSERT_TRUE(program.waitSettled());
    ASSERT_EQ(program.state(), "STATE_EXPAND");
    EXPECT_TRUE(program.property("pageLoader", "propertyAnimationExtendedFinished").toBool());
    // Another main entry leaves the expanded state.
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitSettled());
    EXPECT_FALSE(program.property("pageLoader", "propertyAnimationExtendedFinished").toBool());
}
