#include "pdfsign/OutputFile.h"

#include "pdfsign/ByteSink.h"
#include "pdfsign/PDFSigningDoc.h"

#include <Error.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velna::pdfsign {

namespace {

struct FileCloser {
    void operator()(FILE* file) const {
        if (file) {
            std::fclose(file);
        }
    }
};

std::string temporaryNameFor(const std::string& path) {
    unsigned int random = 0;
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        random = static_cast<unsigned int>(getpid()) ^ static_cast<unsigned int>(time(nullptr));
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random);
    return path + suffix;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rule the kernel applies to links in shared folders such as /tmp (fs.protected_symlinks): a
// link in a sticky folder that anyone may write is followed only when it belongs to us or to the
// folder's owner, so that no one can plant a link there that makes a save replace a file of their
// choosing.
bool mayFollow(const std::string& link) {
    struct stat linkStat {};
    struct stat folderStat {};
    if (lstat(link.c_str(), &linkStat) != 0 || stat(folderOf(link).c_str(), &folderStat) != 0) {
        return false;
    }
    const bool shared = (folderStat.st_mode & S_ISVTX) && (folderStat.st_mode & S_IWOTH);
    return !shared || linkStat.st_uid == geteuid() || linkStat.st_uid == folderStat.st_uid;
}

// The file that a save to `path` replaces: the path itself, or the file that a symbolic link there
// leads to, so that the link stays a link. Empty (and errno set) when the links loop, a target name
// is too long or a link may not be followed.
std::string replacedFile(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target);
        if (length < 0) {
            return current;  // not a link, or nothing there yet
        }
        if (static_cast<size_t>(length) == sizeof target) {
            errno = ENAMETOOLONG;
            return "";
        }
        if (!mayFollow(current)) {
            errno = EACCES;
            return "";
        }
        const std::string next(target, static_cast<size_t>(length));
        current = next[0] == '/' ? next : folderOf(current) + "/" + next;
    }
    errno = ELOOP;
    return "";
}

// A rename is durable only once the folder that holds the name is synced.
bool syncFolderOf(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0 || errno == EINVAL;  // EINVAL: the file system cannot sync folders
    ::close(fd);
    return synced;
}

// The file's bytes on disk, whoever wrote them (fsync works on the file, not on one descriptor).
bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    ::close(fd);
    return synced;
}

int createTemporary(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = temporaryNameFor(path);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

int writeFileReplacingByName(const std::string& path, bool accessDeniedResult,
                             const std::function<int(const std::string& temporary)>& write) {
    if (path.empty()) {
        errno = ENOENT;
    }
    const std::string target = path.empty() ? "" : replacedFile(path);
    std::string temporary;
    const int fd = target.empty() ? -1 : createTemporary(target, temporary);
    if (fd < 0) {
        const int failure = errno;
        error(errIO, -1, "Couldn't open file '{0:s}'", path.c_str());
        const bool denied = failure == EACCES || failure == EPERM || failure == EROFS;
        return denied && accessDeniedResult ? pdfSaveAccessDenied : pdfSaveOpenFailed;
    }
    // A file that is replaced keeps its permissions; a new one gets the usual ones.
    struct stat existing {};
    const bool keepsMode =
        stat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode) || fchmod(fd, existing.st_mode & 07777) == 0;
    ::close(fd);
    if (!keepsMode) {
        ::unlink(temporary.c_str());
        return pdfSaveOpenFailed;
    }

    int result = write(temporary);
    if (result == pdfSaveOk && !syncFile(temporary)) {
        result = pdfSaveWriteFailed;
    }
    if (result == pdfSaveOk && std::rename(temporary.c_str(), target.c_str()) != 0) {
        result = pdfSaveWriteFailed;
    }
    if (result != pdfSaveOk) {
        if (result == pdfSaveWriteFailed) {
            error(errIO, -1, "Writing '{0:s}' failed: {1:s}", path.c_str(), std::strerror(errno));
        }
        ::unlink(temporary.c_str());
        return result;
    }
    if (!syncFolderOf(target)) {
        error(errIO, -1, "'{0:s}' is written, but syncing its folder failed: {1:s}", path.c_str(),
              std::strerror(errno));
        return pdfSaveWriteFailed;
    }
    return pdfSaveOk;
}

int writeFileReplacing(const std::string& path, bool accessDeniedResult, const std::function<int(ByteSink&)>& produce) {
    return writeFileReplacingByName(path, accessDeniedResult, [&](const std::string& temporary) -> int {
        std::unique_ptr<FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
        if (!file) {
            return pdfSaveOpenFailed;
        }
        std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
        FileSink sink(file.get());
        int result = produce(sink);
        if (result == pdfSaveOk && (sink.failed() || std::fflush(file.get()) != 0)) {
            result = pdfSaveWriteFailed;
        }
        if (std::fclose(file.release()) != 0 && result == pdfSaveOk) {
            result = pdfSaveWriteFailed;
        }
        return result;
    });
}

}  // namespace Velna::pdfsign
