/*
 * Chooses the log file to write to and opens it. Base settles the folder and the common start of
 * the names, and both LockFile and ChooseFile build on it, so the lock lies beside the files it
 * belongs to. ChooseFile fills numbered files in turn and shifts them down when all are full.
 * OpenLogFile then opens the chosen path, waiting out passing shortages.
 */
#include "common/LogFile.h"

#include "common/Folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace Velna {

namespace {

const long kMaxFileCount = 9999;  // file numbers have at most four digits
// With the delay below, about two seconds of waiting at most.
const int kOpenAttempts = 100;
const auto kOpenRetryDelay = std::chrono::milliseconds(20);

bool FolderMissing(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// A relative folder would be found from the current folder, which is the program's starting point
// and nobody's log folder.
bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Size of the file, or -1 when it does not exist.
long long FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

std::string LogFileSet::Base() {
    // The added slash makes stat fail with ENOTDIR when the path is a plain file, so that counts
    // as missing too.
    if (!Absolute(directory) || FolderMissing(directory + "/")) {
        if (!Absolute(fallback) || !MakeFolders(fallback, 0700))
            return std::string();
        // Stored, not just used once, so later calls stay with the fallback folder.
        directory = fallback;
    }
    std::string base = directory + "/" + prefix + "_";
    if (!group.empty())
        base += group + "_";
    return base;
}

std::string LogFileSet::LockFile() {
    const std::string base = Base();
    return base.empty() ? base : base + "log.lock";
}

std::string LogFileSet::ChooseFile() {
    const std::string base = Base();
    if (base.empty())
        return base;
    auto name = [&base](long n) { return base + std::to_string(n) + ".log"; };

    if (fileSize <= 0)
        return name(0);
    // Shifting needs at least two files, one to drop and one to move down.
    if (fileCount < 2)
        fileCount = 2;
    if (fileCount > kMaxFileCount)
        fileCount = kMaxFileCount;
    for (long n = 0; n < fileCount; ++n) {
        long long size = FileSize(name(n));
        if (size < 0 || size < fileSize)
            return name(n);
    }
    // All are full, so the oldest goes: with three files, 0 is removed, 1 becomes 0, 2 becomes 1,
    // and number 2 is free to start anew.
    std::remove(name(0).c_str());
    for (long k = 1; k < fileCount; ++k)
        if (std::rename(name(k).c_str(), name(k - 1).c_str()) != 0)
            break;
    return name(fileCount - 1);
}

bool IsTransientOpenError(int error) {
    switch (error) {
    case EINTR:
    case EAGAIN:
    case ETXTBSY:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

UniqueFd OpenLogFile(const std::string& path) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        // A lasting error, such as a symbolic link refused by O_NOFOLLOW, returns the invalid
        // descriptor at once.
        if (fd.Valid() || !IsTransientOpenError(errno))
            return fd;
        if (errno != EINTR)
            std::this_thread::sleep_for(kOpenRetryDelay);
    }
    return UniqueFd();
}

}  // namespace Velna
