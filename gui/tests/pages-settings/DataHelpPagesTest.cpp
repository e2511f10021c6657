// The program data page (the cache's size and removal), the signature settings page (the card's
// certificates in the user's NSS database), the documentation page (the manuals, the start-up
// reminder) and the about page.
#include "QueuedSpy.h"
#include "SettingsPagesBench.h"

#include "app/AppController.h"
#include "eidlib.h"
#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

using namespace guitest;
using namespace settingstest;

namespace {

// The QFile closes as it goes out of scope, so the bytes are on disk when this returns.
// ASSERT_TRUE needs a function that returns void, and its failure leaves this helper alone: the
// test that called it runs on.
void WriteBytes(const QString& path, int size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// Adds the cache folder to the settings bench. The certificate, manual, reminder and about tests
// use the same fixture without touching the cache.
class DataHelpPages : public SettingsPageTest {
protected:
    // Asked of a GUISettings made for the call, so a test can fill the folder before StartIn has
    // started the program.
    QString CacheFolder() { return GUISettings().getQuarnCacheDir(); }
};

}  // namespace

// The size of the cache's card files shows once measured; the removal takes them (and nothing
// else), says so, and the size is measured again.
TEST_F(DataHelpPages, CacheSizeAndRemoval) {
    const QString cache = CacheFolder();
    // 2048 bytes make the 2 KB expected below. The other two files hold 5 and 7 bytes, too few to
    // move a figure in whole KB, so this first text does not tell whether they are counted.
    WriteBytes(cache + "/a.bin", 2048);
    WriteBytes(cache + "/notes.txt", 5);
    WriteBytes(cache + "/.cache.csc", 7);
    GuiProgram& program = StartIn();
    OpenBottom(0, 3, "PageDefinitionsData");
    ASSERT_TRUE(program.waitFor([&] { return program.text("cacheAppSizeText") == "Size of the files: 2 KB"; }))
        << program.text("cacheAppSizeText").toStdString();
    CheckAndShoot(QStringLiteral("data"));

    // Made only once the first size is on the page, so that the count below stands for the
    // measurement that follows the removal.
    QueuedSpy sizes(&program.program().controller(), &AppController::signalAppCacheSize);
    program.click("buttonRemoveAppCache");
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), "Card files");
    EXPECT_EQ(PopupBody(), "The card files were removed.");
    ClosePopup();
    // notes.txt still holds its 5 bytes at this point, so a size of 0 Bytes also shows that files
    // other than the card's are left out of the sum.
    ASSERT_TRUE(program.waitFor([&] { return program.text("cacheAppSizeText") == "Size of the files: 0 Bytes"; }));
    EXPECT_GE(sizes.count(), 1);
    EXPECT_FALSE(program.property("dataBusyIndicator", "running").toBool());
    EXPECT_FALSE(QFile::exists(cache + "/a.bin"));
    EXPECT_FALSE(QFile::exists(cache + "/.cache.csc"));
    EXPECT_TRUE(QFile::exists(cache + "/notes.txt"));
}

// A cache folder that cannot be read: the removal says so, and the size is measured again all the
// same.
TEST_F(DataHelpPages, UnreadableCacheIsReported) {
    // Set before StartIn, so that the first measurement already meets the folder that does not
    // exist; it gives 0 Bytes and no pop-up of its own.
    Velna::QUARN_Config(Velna::QUARN_PARAM_GENERAL_QUARN_CACHEDIR).setString("/nonexistent/jurn-cache");
    GuiProgram& program = StartIn();
    OpenBottom(0, 3, "PageDefinitionsData");
    ASSERT_TRUE(program.waitFor([&] { return program.text("cacheAppSizeText") == "Size of the files: 0 Bytes"; }));
    QueuedSpy sizes(&program.program().controller(), &AppController::signalAppCacheSize);
    program.click("buttonRemoveAppCache");
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), "Card files");
    EXPECT_EQ(PopupBody(), "The folder of the card files cannot be read.");
    ClosePopup();
    // The text reads 0 Bytes before and after the removal, so it cannot show that a new
    // measurement took place; the signal can.
    EXPECT_TRUE(program.waitFor([&] { return sizes.count() >= 1; }));
    EXPECT_FALSE(program.property("dataBusyIndicator", "running").toBool());
}

// Registration and removal of the card's certificates: stored at once, shown again at the next
// start, each with its restart pop-up; no Outlook here.
TEST_F(DataHelpPages, CertificateRegistrationRoundTrip) {
    GuiProgram& program = StartIn();
    OpenBottom(0, 2, "PageDefinitionsSignSettings");
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(program.find("checkboxDisable"), nullptr) << "no Outlook on this system";
    EXPECT_TRUE(program.item("certificatesTitle")->hasActiveFocus());
    // The starting values are read, not assumed: each later check expects their opposite, so the
    // test holds whichever way the boxes begin.
    const bool registered = program.property("checkboxRegister", "checked").toBool();
    const bool removed = program.property("checkboxRemove", "checked").toBool();
    EXPECT_EQ(registered, program.program().gapi().getRegCertValue());
    EXPECT_EQ(removed, program.program().gapi().getRemoveCertValue());
    CheckAndShoot(QStringLiteral("sign-settings"));

    // One click on a box: the control, the title of its pop-up, the name of its value in the
    // settings file, and the state expected once it is clicked.
    struct Step {
        const char* control;
        const char* title;
        const char* storeKey;
        bool after;
    };
    // If the register box starts checked, registered is true, after is false, and the file must
    // hold registrate_certificate=dword:0 once the pop-up is closed. The pop-up must be closed
    // before the next box is clicked, as WaitPopup would otherwise find the old one.
    for (const Step& step : {Step{"checkboxRegister", "Register certificates", "registrate_certificate", !registered},
                             Step{"checkboxRemove", "Remove certificates", "remove_certificate", !removed}}) {
        program.click(step.control);
        ASSERT_TRUE(WaitPopup());
        EXPECT_EQ(PopupTitle(), step.title);
        EXPECT_EQ(PopupBody(), "The change takes effect when the program is started again.");
        ClosePopup();
        EXPECT_TRUE(StoreHolds(std::string(step.storeKey) + "=dword:" + (step.after ? "1" : "0"))) << UserStoreText();
    }
    EXPECT_EQ(GUISettings().getRegCert(), !registered);
    EXPECT_EQ(GUISettings().getRemoveCert(), !removed);

    // The second start shows that the boxes come from what was stored. From here the test asks
    // Program() for the program, since the reference above was taken from the first start.
    StartIn();
    OpenBottom(0, 2, "PageDefinitionsSignSettings");
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Program().property("checkboxRegister", "checked").toBool(), !registered);
    EXPECT_EQ(Program().property("checkboxRemove", "checked").toBool(), !removed);
}

// The manuals: a missing one gives the "not found" pop-up and opens nothing; one that is there
// is handed to the system's viewer.
TEST_F(DataHelpPages, ManualsOpenOrAreReportedMissing) {
    GuiProgram& program = StartIn();
    OpenBottom(1, 0, "PageHelpDocOnline");
    QTemporaryDir folder;
    // The folder is new and empty, so both manuals are missing whatever is installed on the
    // machine that runs the test.
    program.program().settings().setExePath(folder.path());
    for (const char* button : {"buttonUserManual", "buttonSdkManual"}) {
        program.click(button);
        ASSERT_TRUE(WaitPopup()) << button;
        EXPECT_EQ(PopupTitle(), "File not found");
        EXPECT_EQ(PopupBody(), "The manual is not installed on this computer.");
        ClosePopup();
        // Closing the pop-up gives the keyboard focus back to the submenu; waiting for it lets the
        // page settle before the next button is clicked.
        EXPECT_TRUE(program.waitFor([&] { return program.item("subMenuList")->hasActiveFocus(); }));
    }
    EXPECT_TRUE(m_opened.urls.isEmpty());

    // The files appear while the program runs, with no new start: the manual is looked for at each
    // click, so a earlier "not found" does not stick.
    WriteBytes(folder.filePath("Torlanda_eID_manual.pdf"), 10);
    WriteBytes(folder.filePath("Torlanda_eID_SDK_manual.pdf"), 10);
    program.click("buttonUserManual");
    ASSERT_TRUE(program.waitFor([&] { return m_opened.urls.size() == 1; }));
    EXPECT_EQ(QUrl(m_opened.urls.last()).toLocalFile(), folder.filePath("Torlanda_eID_manual.pdf"));
    program.click("buttonSdkManual");
    // The list of opened addresses grows through the test, so the second manual makes it two.
    ASSERT_TRUE(program.waitFor([&] { return m_opened.urls.size() == 2; }));
    EXPECT_EQ(QUrl(m_opened.urls.last()).toLocalFile(), folder.filePath("Torlanda_eID_SDK_manual.pdf"));
    EXPECT_FALSE(PopupShown());
}

// The start-up reminder shows the setting and stores each change.
TEST_F(DataHelpPages, ReminderIsStored) {
    GuiProgram& program = StartIn();
    OpenBottom(1, 0, "PageHelpDocOnline");
    // A checked box stands for not_show_startup_help=1: the first click clears it and stores 0,
    // the second sets it again.
    EXPECT_TRUE(program.property("homeReminderCheckBox", "checked").toBool());
    program.click("homeReminderCheckBox");
    EXPECT_FALSE(program.property("homeReminderCheckBox", "checked").toBool());
    EXPECT_FALSE(GUISettings().getNotShowHelpStartUp());
    EXPECT_TRUE(StoreHolds("not_show_startup_help=dword:0"));
    program.click("homeReminderCheckBox");
    EXPECT_TRUE(GUISettings().getNotShowHelpStartUp());
}

// The about page's texts, and the agency's site opened from the keyboard.
TEST_F(DataHelpPages, AboutTexts) {
    GuiProgram& program = StartIn();
    OpenBottom(1, 1, "PageHelpAbout");
    EXPECT_TRUE(program.item("aboutAppName")->hasActiveFocus());
    EXPECT_EQ(program.text("aboutAppName"), "Welcome to the identity card application");
    EXPECT_EQ(program.text("aboutVersion"), "Version : 1.9.8 - 4178");
    const QString revision = program.program().controller().getAppRevision();
    EXPECT_EQ(program.text("aboutRevision"), "Revision : <i>" + revision + "</i>");
    // The comparison above takes both sides from the controller and would pass with an empty
    // revision; this one requires eight lowercase hexadecimal digits.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}$").match(revision).hasMatch());
    EXPECT_EQ(program.text("aboutCopyright"), program.program().controller().getAppCopyright());
    EXPECT_EQ(program.plainText("aboutLinkAgencyText"), "More information: https://www.agencia-identidade.torlanda");
    EXPECT_EQ(program.property("aboutLinkAgency", "propertyAccessibleText").toString(),
              "The identity agency's web site");
    // The focus starts on aboutAppName, as checked above, and the link is five Tab stops further.
    // A focusable item added or removed between them changes this number.
    for (int i = 0; i < 5; ++i)
        program.key(Qt::Key_Tab);
    ASSERT_TRUE(program.item("aboutLinkAgency")->hasActiveFocus());
    // Space, Return and keypad Enter each open it.
    const struct {
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter with
        // KeypadModifier, so the two need separate entries.
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& k : keys) {
        // Taken before each press because the list is never emptied: the three keys bring it from
        // 0 to 1, 2 and 3. Without it, an address left by an earlier key would pass for the
        // present one.
        const int opened = m_opened.urls.size();
        program.key(k.key, k.modifiers);
        ASSERT_TRUE(program.waitFor([&] { return m_opened.urls.size() == opened + 1; }, 5000)) << k.key;
        EXPECT_EQ(m_opened.urls.last(), "https://www.agencia-identidade.torlanda");
    }
}

// The version label of the main menu opens the about page too.
TEST_F(DataHelpPages, VersionLabelOpensAbout) {
    GuiProgram& program = StartIn();
    program.click("versionLabel");
    // OpenBottom is not used here, so the test itself waits for the page before it reads its text.
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageHelpAbout"; }));
    EXPECT_EQ(program.text("aboutVersion"), "Version : 1.9.8 - 4178");
}

// Every page of these menus in each language.
class DataHelpPagesLanguages : public DataHelpPages, public ::testing::WithParamInterface<const char*> {};

TEST_P(DataHelpPagesLanguages, Screenshots) {
    StartIn(QString::fromLatin1(GetParam()));
    OpenBottom(0, 2, "PageDefinitionsSignSettings");
    CheckAndShoot(QStringLiteral("sign-settings"));
    OpenBottom(0, 3, "PageDefinitionsData");
    // The words around the size change with the language, so only the number is looked for, with
    // its spaces: "Size of the files: 0 Bytes" contains " 0 ". Waiting for it keeps the screenshot
    // from being taken before the size is measured.
    ASSERT_TRUE(Program().waitFor([&] { return Program().text("cacheAppSizeText").contains(" 0 "); }));
    CheckAndShoot(QStringLiteral("data"));
    OpenBottom(1, 0, "PageHelpDocOnline");
    EXPECT_TRUE(Program().property("homeReminderCheckBox", "checked").toBool());
    CheckAndShoot(QStringLiteral("documentation"));
    OpenBottom(1, 1, "PageHelpAbout");
    CheckAndShoot(QStringLiteral("about"));
}

// With no naming function given, GoogleTest numbers the cases: /0 is English, /1 Portuguese and /2
// French.
INSTANTIATE_TEST_SUITE_P(Languages, DataHelpPagesLanguages, ::testing::Values("en", "pt", "fr"));
