// The home page and the online pages: the start-up reminder, the manuals, the address-change
// portal in the system's browser, and the attribute page's request on a card that was read.
#include "PagesCardBench.h"

#include "app/AppController.h"
#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QQuickItem>

using namespace guitest;
using namespace pagestest;

namespace {

// Its texts are there to read once it has opened, not as soon as it shows.
bool PopupOpened(GuiProgram& program) {
    // The order of the terms matters: the opened flag is read only once the pop-up shows and its
    // body text can be found.
    return program.popupShown() && program.find(QStringLiteral("generalPopUpBodyText")) != nullptr &&
           program.property(QStringLiteral("generalPopUp"), "opened").toBool();
}

TEST_F(PageTest, HomeReminderDecidesTheNextStart) {
    {
        // With the second setting true the program comes up on PageHome, which the wait below
        // relies on.
        GuiProgram& program = Start(StartSettings{"en", true});
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageHome"; }));
        ASSERT_TRUE(program.waitSettled());
        EXPECT_EQ(program.state(), "STATE_FIRST_RUN");
        EXPECT_FALSE(program.property("homeReminderCheckBox", "checked").toBool());
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.click("homeReminderCheckBox");
        EXPECT_TRUE(program.property("homeReminderCheckBox", "checked").toBool());
        // The box could look checked without the click having reached the program, so the
        // controller's flag is read as well.
        EXPECT_TRUE(program.program().controller().getNotShowHelpStartUp());
    }
}

// The manuals built with the program open in the system's viewer; a manual that is not
// installed is reported, not opened.
TEST_F(PageTest, ManualsOpenAndAMissingOneIsReported) {
    GuiProgram& program = Start(StartSettings{"en", true});
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageHome"; }));
    for (const char* button : {"buttonUserManual", "buttonSdkManual"}) {
        // The list of opened addresses grows over the whole test, so each click is measured
        // against the count just before it: if the list starts empty, the first button takes it
        // from 0 to 1 and the second from 1 to 2.
        const int opened = m_opened.urls.size();
        program.click(button);
        ASSERT_TRUE(program.waitFor([&] { return m_opened.urls.size() == opened + 1; })) << button;
        EXPECT_TRUE(m_opened.urls.last().endsWith(".pdf")) << m_opened.urls.last().toStdString();
        EXPECT_FALSE(program.popupShown());
    }

    const QString emptyFolder = QDir(QDir::tempPath()).filePath("no-manuals-here");
    QDir().mkpath(emptyFolder);
    // Moving the program's folder while it runs makes the same two buttons miss their files. The
    // test relies on the folder being looked up at the click, not remembered from the start.
    program.program().settings().setExePath(emptyFolder);
    const int openedBefore = m_opened.urls.size();
    for (const char* button : {"buttonUserManual", "buttonSdkManual"}) {
        program.click(button);
        ASSERT_TRUE(program.waitFor([&] { return PopupOpened(program); })) << button;
        // The title is read while the pop-up is still up, since TakePopup returns only the body.
        const QString title = program.text("generalPopUpTitle");
        const QString body = TakePopup();
        EXPECT_EQ(title, "File not found") << button;
        EXPECT_TRUE(body.contains("not installed")) << button << body.toStdString();
    }
    // Compared after both buttons, so an address opened by either one beside its report would show
    // here.
    EXPECT_EQ(m_opened.urls.size(), openedBefore);
}

TEST_F(PageTest, ChangeAddressOpensThePortal) {
    Insert("chip1-vob");
    GuiProgram& program = Start();
    // The arguments are the main menu entry and the entry below it, both counted from 0, then the
    // page expected to open.
    Open(1, 1, "PageChangeAddress");
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.click("changeAddressButton");
    ASSERT_TRUE(program.waitFor([&] { return !m_opened.urls.isEmpty(); }));
    // The expected address follows the mode the program runs in, so the test holds with either
    // setting.
    const bool testMode = program.program().controller().getTestMode();
    EXPECT_EQ(m_opened.urls.last(), testMode ? "https://preprod.eportal.gov.torlanda/servicos/alteracao-morada"
                                             : "https://eportal.gov.torlanda/servicos/alteracao-morada");
}

// A machine without a web browser: no browser program on the search path nor named in the
// environment, and no handler of the test's own. Undone at the end of the scope.
class NoWebBrowser {
public:
    NoWebBrowser() : m_path(qgetenv("PATH")), m_browser(qgetenv("BROWSER")), m_default(qgetenv("DEFAULT_BROWSER")) {
        // With a handler still registered, Qt would hand the address to it and never look for a
        // browser on the system.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // An existing but empty folder as the whole search path: no program can be found by its
        // bare name. The folder is a member so that it lasts as long as PATH points to it.
        qputenv("PATH", m_emptyFolder.path().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    // The body runs before the members are destroyed, so PATH no longer names the temporary folder
    // when that folder is deleted.
    ~NoWebBrowser() {
        qputenv("PATH", m_path);
        Restore("BROWSER", m_browser);
        Restore("DEFAULT_BROWSER", m_default);
    }
    // A copy would put the environment back a second time, at the end of its own life, over
    // whatever had been set in between.
    NoWebBrowser(const NoWebBrowser&) = delete;
    NoWebBrowser& operator=(const NoWebBrowser&) = delete;

private:
    static void Restore(const char* name, const QByteArray& value) {
        // Null stands for a variable that was not set, and an empty value for one set to nothing.
        // Testing for empty instead would turn a "BROWSER=" of the caller's into no variable at
        // all.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QTemporaryDir m_emptyFolder;
    QByteArray m_path;
    QByteArray m_browser;
    QByteArray m_default;
};

struct NoBrowserWording {
    const char* language;
    const char* title;
    // Only the start of the body, as the address follows it.
    const char* text;
};

// GoogleTest finds this by the argument's type when it prints the parameter. Without it the struct
// would be printed as raw bytes, which are pointers and say nothing to a reader.
void PrintTo(const NoBrowserWording& w, std::ostream* out) { *out << w.language; }

class ChangeAddressWithoutBrowser : public PageTest, public ::testing::WithParamInterface<NoBrowserWording> {};

// Without a web browser the address change says so and shows the portal's address, in each
// language; the page stays usable.
TEST_P(ChangeAddressWithoutBrowser, SaysSoAndShowsTheAddress) {
    const NoBrowserWording& w = GetParam();
    Insert("chip1-vob");
    GuiProgram& program = Start(StartSettings{w.language});
    Open(1, 1, "PageChangeAddress");
    const QString address = program.program().controller().getTestMode()
                                ? "https://preprod.eportal.gov.torlanda/servicos/alteracao-morada"
                                : "https://eportal.gov.torlanda/servicos/alteracao-morada";
    {
        // The wait for the pop-up is inside the scope too, so the browser is still out of reach if
        // the click is handled only after click() returns. The checks further down run with the
        // environment restored.
        NoWebBrowser none;
        program.click("changeAddressButton");
        ASSERT_TRUE(program.waitFor([&] { return PopupOpened(program); }));
    }
    EXPECT_EQ(program.text("generalPopUpTitle").toStdString(), w.title);
    const QString body = program.plainText("generalPopUpBodyText");
    // Start and end are checked apart, which leaves free what separates the sentence from the
    // address. The wording has accented letters, so it is decoded as UTF-8 explicitly.
    EXPECT_TRUE(body.startsWith(QString::fromUtf8(w.text))) << body.toStdString();
    EXPECT_TRUE(body.endsWith(address)) << body.toStdString();
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("change-address-no-browser");
    TakePopup();
    EXPECT_TRUE(m_opened.urls.isEmpty());
    EXPECT_TRUE(program.property("changeAddressButton", "enabled").toBool());
}

// The language code becomes the end of each test's name, as in SaysSoAndShowsTheAddress/pt, so the
// codes must be unique and free of hyphens.
INSTANTIATE_TEST_SUITE_P(
    Languages, ChangeAddressWithoutBrowser,
    ::testing::Values(
        NoBrowserWording{"en", "Change of address",
                         "No web browser was found on this computer. Open this address in a web browser:"},
        NoBrowserWording{"pt", "Alteração de morada",
                         "Não foi encontrado nenhum navegador de Internet neste computador. Abra este endereço num "
                         "navegador:"},
        NoBrowserWording{"fr", "Changement d'adresse",
                         "Aucun navigateur web n'a été trouvé sur cet ordinateur. Ouvrez cette adresse dans un "
                         "navigateur :"}),
    [](const auto& info) { return std::string(info.param.language); });

// With the plug-in beside the program the request is offered once the card has been read; a
// card removed takes it away again.
TEST_F(PageTest, AttributesRequestFollowsTheCard) {
    Insert("chip1-vob");
    GuiProgram& program = Start();
    Open(1, 0, "PageHOXANAttributes");
    ASSERT_TRUE(program.waitFor([&] { return !program.property("busyIndicator", "running").toBool(); }));
    // Both outcomes are accepted, but they must agree: with the plug-in loaded the button is
    // enabled and rectPluginFail is not found, without it the reverse.
    const bool loaded = program.program().gapi().isPluginLoaded();
    EXPECT_EQ(program.property("loadAttributesButton", "enabled").toBool(), loaded);
    EXPECT_EQ(program.find("rectPluginFail") != nullptr, !loaded);
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("attributes");

    Remove();
    EXPECT_FALSE(TakePopup().isEmpty());
    // Holds with or without the plug-in, as no request can be made without a card.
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
    // Status 1 is Image.Ready in Qt Quick: the photo has been decoded, so the screenshot cannot
    // catch an empty box.
    ASSERT_TRUE(program.waitFor([&] { return program.property("photoImage", "status").toInt() == 1; }));
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("identity");
    program.click("exportPhotoButton");
    // The panel slides up from below the photo box, and y reaches 0 only at the end of that
    // movement.
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPanel", "y").toDouble() == 0; }));
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("identity-export");

    // Entry 2 is the address page because the card is a residence permit; a national card's menu
    // has no such entry.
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
    // No text field is known to fill on this page, so the end of the busy indicator marks the
    // reading as over.
    ASSERT_TRUE(program.waitFor([&] { return !program.property("busyIndicator", "running").toBool(); }));
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("attributes");
    Open(1, 1, "PageChangeAddress");
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("change-address");
}

// No name function is given, so the tests are numbered in this order: 0 is "en", 1 is "pt", 2 is
// "fr".
INSTANTIATE_TEST_SUITE_P(Languages, PagesInLanguages, ::testing::Values("en", "pt", "fr"));

}  // namespace
