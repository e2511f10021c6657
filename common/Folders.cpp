/*
 * Finds folders by trying sources in order of preference, mostly an absolute environment variable
 * first and a path below the home folder last. An empty string stands for "unknown" and is passed
 * up through the helpers, so a missing home never yields a half-built path. MakeFolders is the one
 * function here that changes the disk.
 */
#include "common/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace Velna {

namespace {

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::string();
    return value;
}

std::string InHome(const char* relative) {
    std::string home = HomeFolder();
    // Without this test an unknown home would turn "/.config" into a folder at the root of the
    // file system.
    return home.empty() ? home : home + relative;
}

// One line of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path in quotes.
std::string DesktopFromUserDirs() {
    std::string config = UserConfigFolder();
    if (config.empty())
        return std::string();
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_DESKTOP_DIR=\"";
    std::string line;
    while (std::getline(in, line)) {
        // The length test keeps the opening quote from passing as the closing one: a line of just
        // the 17 characters of the key would make the length computed below wrap around.
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Dropping five characters turns "$HOME/Desktop" into "/Desktop", which InHome puts behind
        // the real home folder.
        if (value.compare(0, 5, "$HOME") == 0)
            return InHome(value.c_str() + 5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return std::string();
}

}  // namespace

std::string HomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit, so a fixed size steps in.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::string();
    // The text lies in buffer, so it must be copied into the result before buffer goes.
    return found->pw_dir;
}

std::string UserConfigFolder() {
    std::string folder = AbsoluteEnv("XDG_CONFIG_HOME");
    return folder.empty() ? InHome("/.config") : folder;
}

std::string UserDataFolder() {
    std::string folder = AbsoluteEnv("XDG_DATA_HOME");
    return folder.empty() ? InHome("/.local/share") : folder;
}

std::string AllUsersDataFolder() { return "/var/lib"; }

std::string SystemFolder() { return "/etc/jurn"; }

std::string DesktopFolder() {
    std::string folder = AbsoluteEnv("XDG_DESKTOP_DIR");
    if (folder.empty())
        folder = DesktopFromUserDirs();
    return folder.empty() ? InHome("/Desktop") : folder;
}

std::string RuntimeFolder() { return AbsoluteEnv("XDG_RUNTIME_DIR"); }

bool MakeFolders(const std::string& path, unsigned mode) {
    struct stat info;
    if (path.empty())
        return false;
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    size_t slash = path.find_last_of('/');
    // Parents come first: for /a/b/c with only /a present, the recursion stops at /a, then b and c
    // are made on the way back. The test for slash > 0 ends it below the root.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), mode))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

}  // namespace Velna
