// Without a mouse: on the certificates and PIN codes pages, Tab from where the page puts the focus
// goes round the page's controls, and Shift+Tab round them the other way; neither leaves the page
// for the menus, whose lists keep Tab. In each language, with a screenshot of the focus on a
// control. From there each back key goes back to the sub-menu, where keypad Enter opens the page
// again. (The activation pages' rounds: ActivationPagesTest.)
#include "SecurityPagesBench.h"

using namespace guitest;
using namespace securitytest;

namespace {

class TabKeys : public SecurityPageTest, public ::testing::WithParamInterface<TabCaseInLanguage<TabKeys>> {
public:
    // The program in the case's language with a card in the reader, on the security menu's page,
    // as the sub-menu opens it.
    void Open(int subIndex) {
        Insert("chip1-vob", "Reader A");
        SecurityPageTest::Open(subIndex, QString::fromLatin1(std::get<1>(GetParam())));
    }

    void Enabled(const char* button) {
        ASSERT_TRUE(Program().waitFor([&] { return Program().property(button, "enabled").toBool(); })) << button;
    }

    using SecurityPageTest::Program;
};

const TabCase<TabKeys> kTabCases[] = {
    // Tab goes from the details into the tree at its first node, the root, and down through every
    // node to the chosen certificate, the signature's; Shift+Tab the same way up.
    {"Certificates",
     [](TabKeys& t) {
         t.Open(0);
         // Opened again from the sub-menu: the page moves the focus into its details.
         ASSERT_TRUE(t.Program().openFromSubMenu(kSecurityMenu, 0, "PageSecurityCertificates"));
     },
     "certEntityBox",
     {"accordionRow_level2", "accordionRow_level1", "accordionRow_level0", "accordionRow_levelB0", "certEntityBox"},
     "accordionRow_level1",
     {}},
    {"PinCodes",
     [](TabKeys& t) {
         t.Open(1);
         t.Enabled("buttonModifyAuth");
     },
     "tabAuthPin",
     {"tabSignPin", "buttonTestAuth", "buttonModifyAuth", "tabAuthPin"},
     "buttonTestAuth",
     {}},
    {"PinCodesOfTheSignaturePin",
     [](TabKeys& t) {
         t.Open(1);
         t.Program().click("tabSignPin");
         t.Enabled("buttonModifySign");
     },
     "tabSignPin",
     {"buttonTestSign", "buttonModifySign", "tabAuthPin", "tabSignPin"},
     "buttonModifySign",
     {},
     TabStart::Stop,
     BackKeys::OwnTest},  // the page puts the focus on the first tab (PinCodesPageTest: the tabs' keys)
};

TEST_P(TabKeys, GoRoundThePageBothWays) { RunTabCase(*this); }

INSTANTIATE_TEST_SUITE_P(Pages, TabKeys, TabCasesInLanguages(kTabCases), TabCaseName());

class PageBackKeys : public TabKeys {};

TEST_P(PageBackKeys, GoToTheSubMenu) { RunBackKeyCase(*this); }

INSTANTIATE_TEST_SUITE_P(Pages, PageBackKeys, BackKeyCases(kTabCases), TabCaseName());

}  // namespace
