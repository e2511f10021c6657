/*
 * Copies and cuts path text, formats times and walks folders for the application layer. Text
 * returned as char* comes from one malloc copy, so it must be released with free(). Both time
 * functions use one formatter, which keeps their strings comparable. The walk calls itself for
 * sub-folders, passing the same stop flag and context to each level.
 */
#include "applayer/util/Utils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace Velna {

namespace {

// Copies size() + 1 bytes, so the terminating zero and any zero bytes inside the text come along.
char* MallocCopy(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Fixed-width fields from year down to second make text order follow the clock: "20240305T140709"
// sorts before "20240305T140710". isTimeStringInFuture relies on this. Empty when the conversion
// fails.
std::string LocalTimeString(time_t when) {
    struct tm local {};
    if (localtime_r(&when, &local) == nullptr)
        return std::string();
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &local);
    return std::string(text, length);
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Some file systems report no entry type, so lstat decides then. Neither way follows a symbolic
// link, so a link to a folder counts as a file and cannot lead the walk into a loop.
bool IsFolder(const std::string& path, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HasExtension(const std::string& name, const std::string& extension) {
    if (extension.empty())
        return true;
    const std::string tail = "." + extension;
    // The strict comparison rejects a bare extension: for "crl", "a.crl" passes but ".crl" does
    // not.
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

char* getFileNameFromPath(const char* path) {
    const std::string text = path ? path : "";
    const size_t slash = text.rfind('/');
    return MallocCopy(slash == std::string::npos ? text : text.substr(slash + 1));
}

std::string removeExtension(const char* path) {
    const std::string text = path ? path : "";
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

void getTimeStringAfter(std::string& out, int seconds) { out = LocalTimeString(std::time(nullptr) + seconds); }

bool isTimeStringInFuture(const std::string& timeText) { return LocalTimeString(std::time(nullptr)) < timeText; }

bool fileExists(const char* path) {
    if (path == nullptr || *path == '\0')
        return false;
    struct stat info {};
    if (stat(path, &info) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

void walkDirectory(const char* directory, const char* subDirectory, const char* extension, bool& stop,
                   tWalkCallback callback, void* context) {
    if (directory == nullptr || callback == nullptr)
        return;
    // The listing is complete and the folder closed before any callback or recursion, so open
    // handles do not pile up with depth.
    std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
    {
        std::unique_ptr<DIR, DirCloser> dir(opendir(directory));
        if (!dir)
            return;
        while (const dirent* entry = readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            entries.emplace_back(name, IsFolder(std::string(directory) + "/" + name, entry));
        }
    }
    std::sort(entries.begin(), entries.end());

    const std::string sub = subDirectory ? subDirectory : "";
    const std::string ext = extension ? extension : "";
    for (const auto& [name, isFolder] : entries) {
        if (isFolder) {
            const std::string path = std::string(directory) + "/" + name;
            const std::string deeper = sub.empty() ? name : sub + "/" + name;
            walkDirectory(path.c_str(), deeper.c_str(), extension, stop, callback, context);
        } else if (HasExtension(name, ext)) {
            callback(sub.c_str(), name.c_str(), context);
        }
        // Also checked after a sub-folder returns, so a stop set deep down ends every level above
        // it.
        if (stop)
            return;
    }
}

char* getCPtr(std::string text, int* length) {
    char* copy = MallocCopy(text);
    // When the copy fails, length keeps its old value.
    if (copy && length)
        *length = static_cast<int>(text.size());
    return copy;
}

}  // namespace Velna
