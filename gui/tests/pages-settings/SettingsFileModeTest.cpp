// The user's settings file may hold the proxy password. Whoever made it and with whatever mode (a
// person who writes it by hand, as the README invites, gets their umask's 0644), a change made on
// the settings page leaves it readable by its owner alone, in the folder the program made for it.
// A change whose file took the old one's place is saved, also where the folder cannot be synced
// after it: the page says nothing is wrong, and the log says what could not be done.
#include "SettingsPagesBench.h"

#include "SettingsFiles.h"

#include "common/tests/PermissionsHeld.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace guitest;
using namespace settingstest;

namespace {

int ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

class SettingsFileMode : public SettingsPageTest {};

// Held on the interface's thread, which writes the settings: without it, root writes in any folder.
using JurnTest::PermissionsHeld;

TEST_F(SettingsFileMode, AChangeIsSavedWhereTheFolderCannotBeSyncedAndTheLogSaysSo) {
    StartIn();
    const std::string folder = UserStorePath().substr(0, UserStorePath().rfind('/'));
    OpenBottom(0, 1, "PageDefinitionsApp");
    ASSERT_TRUE(Program().waitFor([&] { return !PopupShown(); })) << PopupTitle().toStdString();
    const bool animations = Program().property("checkboxShowAnime", "checked").toBool();
    const std::string saved = animations ? "show_animations=dword:0" : "show_animations=dword:1";
    {
        // A folder one may write in but not read: the new file takes the old one's place, and the
        // folder cannot be opened to sync it.
        ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
        const PermissionsHeld permissions;
        ASSERT_TRUE(permissions.Held());
        ClickShown("checkboxShowAnime");
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
    EXPECT_TRUE(StoreHolds(saved)) << ::guitest::UserStoreText();
    Program().waitSettled();
    EXPECT_FALSE(PopupShown()) << "a saved setting said not to be: " << PopupTitle().toStdString();
    EXPECT_EQ(Program().property("checkboxShowAnime", "checked").toBool(), !animations);
    const std::string log = LogText();
    EXPECT_NE(log.find("ERROR: The settings file " + UserStorePath() + " was saved, but its folder " + folder +
                       " could not be synced (Permission denied)"),
              std::string::npos)
        << log;
}

// A folder that one may read but not write in (0500): the new file cannot be made beside the old
// one to take its place. The change holds for this run; the window says that it was not saved, in
// which file and why, and so does the log. The file stays as it was.
struct NotWrittenWording {
    const char* language;
    const char* title;
    const char* notSaved;
    const char* notWritten;  // the file for %1, the cause for %2
    const char* cause;
};

void PrintTo(const NotWrittenWording& w, std::ostream* out) { *out << w.language; }

class SettingsFolderNotWritable : public SettingsPageTest, public ::testing::WithParamInterface<NotWrittenWording> {};

TEST_P(SettingsFolderNotWritable, TheWindowAndTheLogNameTheFileAndTheCause) {
    const NotWrittenWording& w = GetParam();
    StartIn(QString::fromLatin1(w.language));
    const std::string folder = UserStorePath().substr(0, UserStorePath().rfind('/'));
    OpenBottom(0, 1, "PageDefinitionsApp");
    ASSERT_TRUE(Program().waitFor([&] { return !PopupShown(); })) << PopupTitle().toStdString();
    const std::string before = ::guitest::UserStoreText();
    const bool animations = Program().property("checkboxShowAnime", "checked").toBool();
    {
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        const PermissionsHeld permissions;
        ASSERT_TRUE(permissions.Held());
        ClickShown("checkboxShowAnime");
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
    ASSERT_TRUE(WaitPopup()) << "the change that was not saved is told";
    EXPECT_EQ(PopupTitle().toStdString(), w.title);
    const QString body = PopupBody();
    EXPECT_TRUE(body.startsWith(QString::fromUtf8(w.notSaved))) << body.toStdString();
    const QString named =
        QString::fromUtf8(w.notWritten).arg(QString::fromStdString(UserStorePath()), QString::fromUtf8(w.cause));
    EXPECT_TRUE(body.contains(named)) << body.toStdString() << "\nexpected: " << named.toStdString();
    EXPECT_EQ(Program().popupTextOutside().toStdString(), "");
    EXPECT_EQ(Program().faultyTexts(), QStringList());
    CheckAndShoot("setting-not-saved-in-a-folder-not-writable");
    ClosePopup();

    EXPECT_EQ(Program().property("checkboxShowAnime", "checked").toBool(), !animations) << "it holds for this run";
    EXPECT_EQ(::guitest::UserStoreText(), before);
    const std::string log = LogText();
    EXPECT_NE(log.find("ERROR: Could not store the setting show animations in " + UserStorePath() +
                       ": Permission denied (error e1d00218)"),
              std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SettingsFolderNotWritable,
    ::testing::Values(NotWrittenWording{"en", "Setting not saved",
                                        "The change could not be saved: it holds only until the program ends.",
                                        "The settings file %1 could not be written: %2.", "Permission denied"},
                      NotWrittenWording{"pt", "Definição não guardada",
                                        "A alteração não pôde ser guardada: vale apenas até o programa terminar.",
                                        "O ficheiro de definições %1 não pôde ser escrito: %2.", "Permissão negada"},
                      NotWrittenWording{
                          "fr", "Paramètre non enregistré",
                          "Le changement n'a pas pu être enregistré : il ne vaut que jusqu'à la fin du programme.",
                          "Le fichier de paramètres %1 n'a pas pu être écrit : %2.", "Permission refusée"}),
    [](const auto& info) { return std::string(info.param.language); });

TEST_F(SettingsFileMode, AChangeOnThePageLeavesAFileWrittenByHandToItsOwnerAlone) {
    StartIn();
    EXPECT_EQ(ModeOf(UserStorePath().substr(0, UserStorePath().rfind('/'))), 0700) << "the folder the program made";
    // The person adds a line by hand; the editor writes the file anew with the umask's mode.
    const std::string byHand = ::guitest::UserStoreText() + "# my own note\n";
    WriteText(UserStorePath(), byHand);
    ASSERT_EQ(::chmod(UserStorePath().c_str(), 0644), 0);

    OpenBottom(0, 1, "PageDefinitionsApp");
    ASSERT_TRUE(Program().waitFor([&] { return !PopupShown(); })) << PopupTitle().toStdString();
    const bool animations = Program().property("checkboxShowAnime", "checked").toBool();
    ClickShown("checkboxShowAnime");
    EXPECT_TRUE(StoreHolds(animations ? "show_animations=dword:0" : "show_animations=dword:1"))
        << ::guitest::UserStoreText();
    EXPECT_TRUE(StoreHolds("# my own note")) << "the person's line is kept";
    EXPECT_EQ(ModeOf(UserStorePath()), 0600);
}

}  // namespace
