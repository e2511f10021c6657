/*
 * Prepares a per-user directory and reads, writes, lists and removes files in it. Prepare yields
 * the folder path that callers pass back to the other functions, which open it again on each call
 * and work relative to that descriptor. The one state shared between calls is the counter behind
 * temporary names. Failures come back as false or as an empty result.
 */
#include "cardlayer/CacheFolder.h"

#include "common/Folders.h"
#include "common/UniqueFd.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace Velna {
namespace CacheFolder {

namespace {

const char* const FOLDER_NAME = ".jurn-ng";

// The folder must be a real directory (not a link) that the user owns, reachable by no one else.
bool IsPrivateFolder(const std::string& path) {
    // The checks and the mode change below use this one descriptor, so they concern the same
    // directory even if the path is renamed meanwhile.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Loose permissions are tightened, not refused: 0755 & 077 gives 055, so the mode is set to
    // 0700.
    if ((st.st_mode & 077) != 0 && fchmod(fd.Get(), 0700) != 0)
        return false;
    return true;
}

UniqueFd OpenFolder(const std::string& csFolder) {
    return UniqueFd(open(csFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::string TemporaryName(const std::string& csName) {
    static std::atomic<unsigned long> counter{0};
    // The process id separates processes and the atomic counter separates threads: for "a" in
    // process 12, the first name is ".a.tmp12-0".
    return "." + csName + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

std::string Prepare() {
    std::string base = UserDataFolder();
    if (base.empty())
        return "";
    std::string folder = base + "/" + FOLDER_NAME;
    if (!MakeFolders(folder, 0700) || !IsPrivateFolder(folder))
        return "";
    return folder;
}

bool IsValidName(const std::string& csName) {
    // A slash would let the name reach outside the folder. A NUL would cut the name short at
    // c_str(), so another file than the one checked would be opened.
    return !csName.empty() && csName != "." && csName != ".." && csName.find('/') == std::string::npos &&
           csName.find('\0') == std::string::npos;
}

bool ReadFile(const std::string& csFolder, const std::string& csName, unsigned long ulMaxSize,
              std::vector<unsigned char>& content) {
    content.clear();
    if (!IsValidName(csName))
        return false;
    UniqueFd dir = OpenFolder(csFolder);
    if (!dir.Valid())
        return false;
    // Non-blocking, so that a FIFO planted under the name cannot hang the reader.
    UniqueFd fd(openat(dir.Get(), csName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid())
        return false;
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<unsigned long long>(st.st_size) > ulMaxSize)
        return false;
    // Read one byte more than allowed, to notice a file that grew since fstat.
    content.resize(ulMaxSize + 1);
    size_t total = 0;
    // A read may return less than asked, so the loop runs until end of file or a full buffer. With
    // a limit of 100 the buffer holds 101 bytes: a total of 100 is accepted, 101 is refused.
    while (total < content.size()) {
        ssize_t got = read(fd.Get(), content.data() + total, content.size() - total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            content.clear();
            return false;
        }
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
    }
    if (total > ulMaxSize) {
        content.clear();
        return false;
    }
    content.resize(total);
    return true;
}

bool WriteFile(const std::string& csFolder, const std::string& csName, const std::vector<unsigned char>& content) {
    if (!IsValidName(csName))
        return false;
    UniqueFd dir = OpenFolder(csFolder);
    if (!dir.Valid())
        return false;
    std::string tmpName = TemporaryName(csName);
    UniqueFd fd(openat(dir.Get(), tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid())
        return false;
    bool bOk = WriteAll(fd.Get(), std::string(content.begin(), content.end()));
    // Release comes first so that the descriptor is not closed twice, and close stands left of &&
    // so that it runs even after a failed write.
    bOk = close(fd.Release()) == 0 && bOk;  // a failed close can mean lost data
    if (bOk)
        bOk = renameat(dir.Get(), tmpName.c_str(), dir.Get(), csName.c_str()) == 0;
    if (!bOk)
        unlinkat(dir.Get(), tmpName.c_str(), 0);
    return bOk;
}

std::vector<std::string> List(const std::string& csFolder, const std::string& csPrefix, const std::string& csSuffix) {
    std::vector<std::string> names;
    UniqueFd dir = OpenFolder(csFolder);
    if (!dir.Valid())
        return names;
    // closedir closes the descriptor its stream was given, so the stream gets a duplicate and dir
    // keeps its own.
    int listFd = dup(dir.Get());
    if (listFd < 0)
        return names;
    DIR* stream = fdopendir(listFd);
    if (stream == nullptr) {
        close(listFd);
        return names;
    }
    while (struct dirent* entry = readdir(stream)) {
        std::string name = entry->d_name;
        // The length test keeps prefix and suffix from overlapping and the subtraction from
        // wrapping: "abc" does not match prefix "ab" with suffix "bc".
        if (name.size() >= csPrefix.size() + csSuffix.size() && name.compare(0, csPrefix.size(), csPrefix) == 0 &&
            name.compare(name.size() - csSuffix.size(), csSuffix.size(), csSuffix) == 0)
            names.push_back(name);
    }
    closedir(stream);
    return names;
}

bool Remove(const std::string& csFolder, const std::string& csName) {
    if (!IsValidName(csName))
        return false;
    UniqueFd dir = OpenFolder(csFolder);
    if (!dir.Valid())
        return false;
    // A file that was already absent counts as removed; errno is looked at only after unlinkat has
    // failed.
    return unlinkat(dir.Get(), csName.c_str(), 0) == 0 || errno == ENOENT;
}

}  // namespace CacheFolder
}  // namespace Velna
