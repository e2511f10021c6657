// Without a mouse: on each page of the settings and help menus, Tab from where the page puts the
// focus goes round the page's controls, and Shift+Tab goes the same round the other way; neither
// leaves the page for the menus, whose lists keep Tab. In each language, with a screenshot of the
// focus on a control. From there each back key goes back to the sub-menu, where keypad Enter opens
// the page again.
#include "SettingsPagesBench.h"

#include "settings/GUISettings.h"

#include <QDir>
#include <QImage>

using namespace guitest;
using namespace settingstest;

namespace {

class TabKeys : public SettingsPageTest, public ::testing::WithParamInterface<TabCaseInLanguage<TabKeys>> {
public:
    using SettingsPageTest::Program;

    // The program in the case's language with a card in the reader, on the page of the settings
    // (bottom entry 0) or help (1) menu.
    void Open(int bottomEntry, int subEntry, const QString& page) {
        Insert("chip1-vob");
        StartIn(QString::fromLatin1(std::get<1>(GetParam())));
        ASSERT_TRUE(Program().openFromSubMenu(QStringLiteral("bottomMenuItem%1").arg(bottomEntry), subEntry, page))
            << page.toStdString();
    }

    // A picture of the user's own kept from before: the signature page offers its removal.
    void KeepPicture() {
        const QString folder = GUISettings().getQuarnCacheDir();
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage picture(185, 41, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(folder + "/CustomSignPicture.png"));
    }
};

const TabCase<TabKeys> kTabCases[] = {
    {"Signature",
     [](TabKeys& t) { t.Open(0, 0, "PageDefinitionsSignature"); },
     "radioButtonDefault",
     {"radioButtonCustom", "sealCustom", "buttonAddCustomSign", "customSignTitle", "radioButtonDefault"},
     "sealCustom",
     {}},
    {"SignatureWithAPicture",
     [](TabKeys& t) {
         t.KeepPicture();
         t.Open(0, 0, "PageDefinitionsSignature");
     },
     "radioButtonDefault",
     {"radioButtonCustom", "sealCustom", "buttonAddCustomSign", "buttonRemoveCustomSign", "customSignTitle",
      "radioButtonDefault"},
     "buttonRemoveCustomSign",
     {}},
    // The page puts the focus on its first control, the reader's title; on Linux the system's proxy
    // is hidden, and the proxy's fields are off until their boxes are ticked.
    {"App",
     [](TabKeys& t) { t.Open(0, 1, "PageDefinitionsApp"); },
     "readerTitle",
     {"comboBoxReader", "checkboxEnablePinpad", "checkboxAutoStart", "radioButtonPT", "radioButtonUK", "radioButtonFR",
      "checkboxShowAnime", "checkboxDebugMode", "checkboxAccelGraphics", "checkboxProxy", "checkboxAutProxy",
      "readerTitle"},
     "readerTitle",
     {}},
    {"SignSettings",
     [](TabKeys& t) { t.Open(0, 2, "PageDefinitionsSignSettings"); },
     "certificatesTitle",
     {"checkboxRegister", "checkboxRemove", "certificatesTitle"},
     "checkboxRegister",
     {}},
    {"Data",
     [](TabKeys& t) { t.Open(0, 3, "PageDefinitionsData"); },
     "dataTitle",
     {"cacheAppSizeText", "buttonRemoveAppCache", "dataTitle"},
     "buttonRemoveAppCache",
     {}},
    {"Documentation",
     [](TabKeys& t) { t.Open(1, 0, "PageHelpDocOnline"); },
     "homeTitle",
     {"homeSubTitle", "buttonUserManual", "buttonSdkManual", "homeReminderCheckBox", "homeTitle"},
     "buttonSdkManual",
     {}},
    {"About",
     [](TabKeys& t) { t.Open(1, 1, "PageHelpAbout"); },
     "aboutAppName",
     {"aboutDescription", "aboutVersion", "aboutRevision", "aboutCopyright", "aboutLinkAgency", "aboutDevelopedBy",
      "aboutAppName"},
     "aboutLinkAgency",
     {}},
};

TEST_P(TabKeys, GoRoundThePageBothWays) { RunTabCase(*this); }

INSTANTIATE_TEST_SUITE_P(Pages, TabKeys, TabCasesInLanguages(kTabCases), TabCaseName());

class PageBackKeys : public TabKeys {};

TEST_P(PageBackKeys, GoToTheSubMenu) { RunBackKeyCase(*this); }

INSTANTIATE_TEST_SUITE_P(Pages, PageBackKeys, BackKeyCases(kTabCases), TabCaseName());

// Escape leaves each of the proxy's text fields, as it leaves the text fields of the other pages;
// the text typed stays.
class TextFieldKeys : public SettingsPageTest {};

TEST_F(TextFieldKeys, EscapeLeavesEachProxyField) {
    StartIn();
    OpenBottom(0, 1, "PageDefinitionsApp");
    ClickShown("checkboxProxy");
    ClickShown("checkboxAutProxy");
    for (const char* field : {"textFieldAdress", "textFieldPort", "textFieldAutUser", "textFieldAutPass"}) {
        Reveal(field);
        Program().checkEscapeLeavesTextField(field);
    }
}

}  // namespace
