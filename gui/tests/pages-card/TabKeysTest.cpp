// Without a mouse: on each page of the card and online menus, Tab from where the page puts the
// focus goes round the page's controls, and Shift+Tab goes the same round the other way; neither
// leaves the page for the menus, whose lists keep Tab. In each language, with a screenshot of the
// focus on a control. From there each back key goes back to the sub-menu, where keypad Enter opens
// the page again. The back keys on the photo's export panel close it before they leave the page.
// Every menu opened with the keys leaves the focus on its sub-menu.
#include "PagesCardBench.h"

#include "PluginBench.h"

#include <QFileDialog>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

using namespace guitest;
using namespace pagestest;

namespace {

constexpr const char* kNationalCard = "chip1-vob";
constexpr const char* kResidencePermit = "chip1-kal";

// The card pages opened by the mouse, in a language, for a test of their keys.
class CardPageKeys : public PageTest {
public:
    using PageTest::Program;

    // The program in the case's language with the card in the reader.
    void StartWith(const std::string& card, const std::string& reader = "Reader A") {
        Insert(card, reader);
        StartSettings start;
        start.language = Language();
        start.animations = false;
        Start(start);
    }

    void OpenPage(int mainEntry, int subEntry, const QString& page) {
        ASSERT_TRUE(Program().openFromSubMenu(QStringLiteral("mainMenuItem%1").arg(mainEntry), subEntry, page))
            << page.toStdString();
    }

    void Open(int mainEntry, int subEntry, const QString& page, const std::string& card = kNationalCard,
              const std::string& reader = "Reader A") {
        StartWith(card, reader);
        OpenPage(mainEntry, subEntry, page);
    }

    // The PIN typed on the PIN-pad reader's keypad when the card asks for it, the next times too.
    void Keypad(const std::string& pin, int times = 1) {
        Control(plugin_test::PIN_PAD).request("keypad clear");
        Control(plugin_test::PIN_PAD).keypad(std::vector<std::string>(times, pin));
    }

    void OpenExportPanel() {
        Open(0, 0, "PageCardIdentify");
        GuiProgram& program = Program();
        ASSERT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));
        program.click("exportPhotoButton");
        ASSERT_TRUE(program.waitFor([&] { return program.property("exportPanel", "y").toDouble() == 0; }));
    }

    // The photo saved as PNG: the dialog that offers to open it.
    void SavePhoto() {
        OpenExportPanel();
        GuiProgram& program = Program();
        program.click("exportPngButton");
        QFileDialog* dialog = program.waitFileDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(PhotoPath());
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        ASSERT_TRUE(program.waitFor([&] { return program.property("photoSavedDialog", "opened").toBool(); }));
        // The keys go to the program's window again once the file dialog has gone.
        program.window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(program.window()));
    }

    QString PhotoPath() const { return m_folder.filePath("FotoDoTitular.png"); }

protected:
    virtual QString Language() const { return QStringLiteral("en"); }

private:
    QTemporaryDir m_folder;
};

class TabKeys : public CardPageKeys, public ::testing::WithParamInterface<TabCaseInLanguage<TabKeys>> {
protected:
    QString Language() const override { return QString::fromLatin1(std::get<1>(GetParam())); }
};

const TabCase<TabKeys> kTabCases[] = {
    // From the given name, where the page puts the focus, to the photo and its export, and back.
    {"Identity",
     [](TabKeys& t) { t.Open(0, 0, "PageCardIdentify"); },
     "givenNameTextForm",
     {"photoImage", "exportPhotoButton", "givenNameTextForm"},
     "photoImage",
     {}},
    // The export panel puts the focus on its PNG button; Tab goes round the panel and the given
    // name, the page's order, from its close arrow too. The photo that the panel covers is no stop
    // then.
    {"IdentityExport",
     [](TabKeys& t) { t.OpenExportPanel(); },
     "exportPngButton",
     {"exportJpegButton", "givenNameTextForm", "exportPhotoClose", "exportPngButton"},
     "exportPhotoClose",
     {},
     TabStart::Stop,
     BackKeys::OwnTest},
    // The dialog keeps Tab among its buttons; its text, where it puts the focus, is no stop.
    {"PhotoSaved",
     [](TabKeys& t) { t.SavePhoto(); },
     "photoSavedText",
     {"photoSavedCancel", "photoSavedOpen", "photoSavedCancel"},
     "photoSavedOpen",
     {},
     TabStart::LeftForGood,
     BackKeys::OwnTest},
    {"OtherData",
     [](TabKeys& t) { t.Open(0, 1, "PageCardOtherData"); },
     "cardVersionTextForm",
     {"cardVersionTextForm"},
     "cardVersionTextForm",
     {}},
    {"OtherDataOfAResidencePermit",
     [](TabKeys& t) { t.Open(0, 1, "PageCardOtherData", kResidencePermit); },
     "titleTypeTextForm",
     {"cardVersionTextForm", "titleTypeTextForm"},
     "titleTypeTextForm",
     {}},
    {"Address",
     [](TabKeys& t) { t.Open(0, 2, "PageCardAdress", kResidencePermit); },
     "addressTextForm",
     {"addressTextForm"},
     "addressTextForm",
     {}},
    // The title, where the page puts the focus, is no stop.
    {"PublicNotes",
     [](TabKeys& t) { t.Open(0, 2, "PageCardNotes", kNationalCard, plugin_test::PIN_PAD); },
     "notesTitle",
     {"notesEdit", "notesProgressBar", "notesSaveButton", "notesEdit"},
     "notesSaveButton",
     {},
     TabStart::LeftForGood},
    {"PrivateNotes",
     [](TabKeys& t) {
         t.StartWith(kNationalCard, plugin_test::PIN_PAD);
         // Each opening of the page reads the notes anew (the back keys' case opens it four times).
         t.Keypad(outside_test::AUTH_PIN, 4);
         t.OpenPage(0, 3, "PageCardNotesPrivate");
     },
     "notesTitle",
     {"notesEdit", "notesProgressBar", "notesSaveButton", "notesEdit"},
     "notesEdit",
     {},
     TabStart::LeftForGood},
    // With the plug-in beside the program the request is offered once the card was read.
    {"Attributes",
     [](TabKeys& t) { t.Open(1, 0, "PageHOXANAttributes"); },
     "loadAttributesButton",
     {"loadAttributesButton"},
     "loadAttributesButton",
     {}},
    {"ChangeAddress",
     [](TabKeys& t) { t.Open(1, 1, "PageChangeAddress"); },
     "changeAddressButton",
     {"changeAddressButton"},
     "changeAddressButton",
     {}},
};

TEST_P(TabKeys, GoRoundThePageBothWays) { RunTabCase(*this); }

INSTANTIATE_TEST_SUITE_P(Pages, TabKeys, TabCasesInLanguages(kTabCases), TabCaseName());

class PageBackKeys : public TabKeys {};

TEST_P(PageBackKeys, GoToTheSubMenu) { RunBackKeyCase(*this); }

INSTANTIATE_TEST_SUITE_P(Pages, PageBackKeys, BackKeyCases(kTabCases), TabCaseName());

// Each menu opened with the keys (Down from the logo to its entry, then Return) shows its first
// page and leaves the focus on its sub-menu, also once that page has done what it does on opening
// (the card read, the attributes' request offered): there Down moves on to the next entry and opens
// nothing.
struct MenuOpening {
    const char* name;
    int downs;          // from the logo to the menu's entry
    const char* page;   // its first page
    const char* ready;  // a control that the page enables once it has done so ("": none)
};

void PrintTo(const MenuOpening& m, std::ostream* out) { *out << m.name; }

class MenuKeys : public CardPageKeys, public ::testing::WithParamInterface<MenuOpening> {};

TEST_P(MenuKeys, OpeningAMenuLeavesTheFocusOnItsSubMenu) {
    const MenuOpening& m = GetParam();
    StartWith(kNationalCard);
    GuiProgram& program = Program();
    ASSERT_EQ(program.focusedName().toStdString(), "logoButton");
    for (int i = 0; i < m.downs; ++i)
        program.key(Qt::Key_Down);
    program.key(Qt::Key_Return);
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == m.page; })) << program.pageName().toStdString();
    ASSERT_TRUE(program.waitSettled());
    ASSERT_TRUE(program.waitIdle());
    if (*m.ready) {
        ASSERT_TRUE(program.waitFor([&] { return program.property(m.ready, "enabled").toBool(); })) << m.ready;
    }
    EXPECT_FALSE(program.popupShown()) << program.plainText("generalPopUpBodyText").toStdString();
    EXPECT_TRUE(program.property("subMenuList", "activeFocus").toBool())
        << "the focus is on " << program.focusedName().toStdString();

    program.key(Qt::Key_Down);
    EXPECT_TRUE(program.property("subMenuList", "activeFocus").toBool())
        << "the focus is on " << program.focusedName().toStdString();
    EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 1);
    EXPECT_EQ(program.pageName().toStdString(), m.page);
    EXPECT_TRUE(program.waitSpinnersGone());
    program.screenshot(QStringLiteral("menu-opened-with-keys"));
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys,
                         ::testing::Values(MenuOpening{"Card", 1, "PageCardIdentify", "exportPhotoButton"},
                                           MenuOpening{"OnlineServices", 2, "PageHOXANAttributes",
                                                       "loadAttributesButton"},
                                           MenuOpening{"Signature", 3, "PageServicesSignHelp", ""},
                                           MenuOpening{"Security", 4, "PageSecurityCertificates", ""},
                                           MenuOpening{"Settings", 5, "PageDefinitionsSignature", ""},
                                           MenuOpening{"Help", 6, "PageHelpDocOnline", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The "file saved" dialog ends as its Cancel does: by Escape wherever the focus is, and by Return or
// Enter on the focused Cancel.
struct DialogKey {
    const char* name;
    bool onCancel;  // Tab to Cancel first
    Qt::Key key;
};

void PrintTo(const DialogKey& key, std::ostream* out) { *out << key.name; }

class PhotoSavedDialogKeys : public CardPageKeys, public ::testing::WithParamInterface<DialogKey> {};

TEST_P(PhotoSavedDialogKeys, CloseTheDialog) {
    SavePhoto();
    GuiProgram& program = Program();
    if (GetParam().onCancel) {
        program.key(Qt::Key_Tab);
        ASSERT_TRUE(program.waitFor([&] { return program.property("photoSavedCancel", "activeFocus").toBool(); }));
    }
    program.key(GetParam().key);
    EXPECT_TRUE(program.waitFor([&] { return !program.property("photoSavedDialog", "opened").toBool(); }));
}

INSTANTIATE_TEST_SUITE_P(Keys, PhotoSavedDialogKeys,
                         ::testing::Values(DialogKey{"Escape", false, Qt::Key_Escape},
                                           DialogKey{"ReturnOnCancel", true, Qt::Key_Return},
                                           DialogKey{"EnterOnCancel", true, Qt::Key_Enter}),
                         [](const auto& info) { return std::string(info.param.name); });

// A back key on the photo's export panel closes the panel first, as its close arrow does, and
// leaves the focus on the photo; the same key there goes back to the sub-menu.
struct PanelBackKey {
    const char* name;
    const char* control;  // where the focus is on the panel
    Qt::Key key;
};

void PrintTo(const PanelBackKey& key, std::ostream* out) { *out << key.name; }

class ExportPanelBackKeys : public CardPageKeys, public ::testing::WithParamInterface<PanelBackKey> {};

TEST_P(ExportPanelBackKeys, CloseThePanelFirst) {
    OpenExportPanel();
    ASSERT_FALSE(HasFatalFailure());
    GuiProgram& program = Program();
    for (int i = 0; i < 3 && program.focusedName() != GetParam().control; ++i)
        program.key(Qt::Key_Tab);
    ASSERT_EQ(program.focusedName().toStdString(), GetParam().control);

    program.key(GetParam().key);
    ASSERT_TRUE(program.waitFor([&] { return program.find("exportPanel") == nullptr; }))
        << "the focus went to " << program.focusedName().toStdString();
    EXPECT_EQ(program.focusedName().toStdString(), "photoImage");
    EXPECT_NE(program.find("exportPhotoButton"), nullptr);
    EXPECT_EQ(program.pageName().toStdString(), "PageCardIdentify");

    program.key(GetParam().key);
    EXPECT_TRUE(program.waitFor([&] { return program.property("subMenuList", "activeFocus").toBool(); }))
        << program.focusedName().toStdString();
    EXPECT_EQ(program.find("exportPanel"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, ExportPanelBackKeys,
                         ::testing::Values(PanelBackKey{"EscapeOnPng", "exportPngButton", Qt::Key_Escape},
                                           PanelBackKey{"EscapeOnJpeg", "exportJpegButton", Qt::Key_Escape},
                                           PanelBackKey{"EscapeOnTheCloseArrow", "exportPhotoClose", Qt::Key_Escape},
                                           PanelBackKey{"LeftOnPng", "exportPngButton", Qt::Key_Left},
                                           PanelBackKey{"BackspaceOnJpeg", "exportJpegButton", Qt::Key_Backspace}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
