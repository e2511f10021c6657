#pragma once
// The folders of the running system that settings, logs and their lock files live in, after the
// XDG base directory conventions. Paths are UTF-8 byte strings; an empty result means the folder
// cannot be determined.
#include <string>

namespace Velna {

// $HOME, else the home folder of the user's entry in the password database.
std::string HomeFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string UserConfigFolder();
// The user's application-data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string UserDataFolder();
// The all-users application-data folder.
std::string AllUsersDataFolder();
// The system's own settings folder, where the Windows directory would be.
std::string SystemFolder();
// The user's desktop: $XDG_DESKTOP_DIR, else the XDG_DESKTOP_DIR line of the XDG user-dirs file,
// else ~/Desktop.
std::string DesktopFolder();
// $XDG_RUNTIME_DIR when absolute.
std::string RuntimeFolder();

// Creates the folder and the missing folders above it with the given mode; true when it exists.
bool MakeFolders(const std::string& path, unsigned mode);

}  // namespace Velna
