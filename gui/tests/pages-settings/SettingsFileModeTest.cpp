// The user's settings file may hold the proxy password. Whoever made it and with whatever mode (a
// person who writes it by hand, as the README invites, gets their umask's 0644), a change made on
// the settings page leaves it readable by its owner alone, in the folder the program made for it.
#include "SettingsPagesBench.h"

#include "SettingsFiles.h"

#include <sys/stat.h>

using namespace guitest;
using namespace settingstest;

namespace {

int ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

class SettingsFileMode : public SettingsPageTest {};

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
