/*
 * Finds the per-user and machine-wide paths from environment variables and the password database,
 * and looks up single text values in an INI-like store file. The path functions share one fallback
 * chain, in which an empty string means that no folder is known. readStoreText opens and scans the
 * file anew on each call and keeps nothing between calls, so a changed file takes effect at the
 * next lookup.
 */
#include "settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <strings.h>

namespace mdrv {
namespace {

// An unset variable and one set to nothing both come back empty, so callers need only one test.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A folder variable only when it holds an absolute path: a relative one would be taken from the
// folder the host program was started from (the XDG rules say to ignore it), as the common library
// does.
std::string absoluteEnv(const char* name) {
    std::string value = env(name);
    return !value.empty() && value[0] == '/' ? value : "";
}

std::string homeFolder() {
    std::string home = absoluteEnv("HOME");
    if (!home.empty())
        return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with a null result when the user has no entry. The strings lie in the
    // local buffer; the return copies the folder before that buffer goes away.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

// The fallback begins with a slash and is appended as it is: with XDG_CACHE_HOME set to "cache"
// and HOME to /home/u, the result is /home/u/.cache.
std::string underHome(const char* variable, const char* fallback) {
    std::string folder = absoluteEnv(variable);
    if (!folder.empty())
        return folder;
    std::string home = homeFolder();
    return home.empty() ? "" : home + fallback;
}

bool startsWithIgnoringCase(const std::string& line, const std::string& prefix) {
    return line.size() >= prefix.size() && strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes the two escapes of a text value ("\\" and "\xHH"); false for a malformed escape.
bool unescape(const std::string& raw, std::string& out) {
    // In the text a\x41 the escape starts at index 1, and 1 + 3 is below the length 5, so 4 * 16 +
    // 1 = 65 adds an A. A cut-off \x4 or a lone backslash at the end fails.
    out.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        if (i + 1 < raw.size() && raw[i + 1] == '\\') {
            out += '\\';
            i += 1;
        } else if (i + 3 < raw.size() && raw[i + 1] == 'x' && hexDigit(raw[i + 2]) >= 0 && hexDigit(raw[i + 3]) >= 0) {
            out += static_cast<char>(hexDigit(raw[i + 2]) * 16 + hexDigit(raw[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string machineStorePath() {
    // Taken as given: the absolute-path rule for the folder variables does not apply to this
    // override.
    std::string path = env("JURN_MACHINE_REGISTRY");
    return path.empty() ? "/etc/jurn/registry" : path;
}

std::string userStorePath() {
    std::string path = env("JURN_USER_REGISTRY");
    if (!path.empty())
        return path;
    std::string config = underHome("XDG_CONFIG_HOME", "/.config");
    return config.empty() ? "" : config + "/jurn/registry";
}

std::string userDataFolder() { return underHome("XDG_DATA_HOME", "/.local/share"); }
std::string userCacheFolder() { return underHome("XDG_CACHE_HOME", "/.cache"); }

StoreRead readStoreText(const std::string& storePath, const std::string& key, const std::string& name,
                        std::string& value) {
    std::ifstream in(storePath, std::ios::binary);
    if (storePath.empty() || !in)
        return StoreRead::KeyMissing;
    const std::string header = "[" + key + "]";
    // The equals sign belongs to the prefix, so looking for Lang does not match a line for
    // Language.
    const std::string prefix = name + "=";
    bool inKey = false;
    bool keyFound = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // A key may have several sections: each matching header switches the search on again,
            // and keyFound stays set.
            inKey = line.size() == header.size() && strcasecmp(line.c_str(), header.c_str()) == 0;
            keyFound = keyFound || inKey;
            continue;
        }
        if (!inKey || !startsWithIgnoringCase(line, prefix))
            continue;
        const std::string typed = line.substr(prefix.size());
        // The first line with the name decides, even if a later one would fit. A malformed escape
        // leaves part of the text in value, so use it only after Found.
        if (typed.compare(0, 3, "sz:") != 0 || !unescape(typed.substr(3), value))
            return StoreRead::ValueMissing;
        return StoreRead::Found;
    }
    return keyFound ? StoreRead::ValueMissing : StoreRead::KeyMissing;
}

}  // namespace mdrv
