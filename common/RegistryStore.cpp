#include "common/RegistryStore.h"

#include "common/FileLock.h"
#include "common/Folders.h"
#include "common/Logger.h"
#include "common/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace Velna {

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return (value != nullptr && value[0] != '\0') ? std::string(value) : fallback;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Links in a sticky folder that anyone may write (such as /tmp) are followed only when they belong
// to us or to the folder's owner, as the kernel does with fs.protected_symlinks: no one else can
// plant one there that makes a write replace a file of their choosing.
bool MayFollow(const std::string& link) {
    struct stat linkInfo {};
    struct stat folderInfo {};
    if (::lstat(link.c_str(), &linkInfo) != 0 || ::stat(FolderOf(link).c_str(), &folderInfo) != 0)
        return false;
    bool shared = (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0;
    return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folderInfo.st_uid;
}

// The file a write replaces: the store path itself, or the file that a symbolic link there leads
// to (a settings file kept elsewhere and linked in), so that the link stays a link. Empty when the
// links loop, a target name does not fit or a link may not be followed.
std::string FileBehindLinks(const std::string& path) {
    std::string file = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::vector<char> target(PATH_MAX);
        ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
        if (n < 0)
            return file;
        if (static_cast<size_t>(n) == target.size() || !MayFollow(file))
            return std::string();
        std::string text(target.data(), static_cast<size_t>(n));
        file = text[0] == '/' ? text : FolderOf(file) + "/" + text;
    }
    return std::string();
}

// 0 when the whole file was read, else the errno of the open or read that failed. ENOENT: a store
// that does not exist yet, which is an empty store. Only a regular file is read: a pipe in its
// place would hold the reader until something writes to it, and a device (a link to /dev/null)
// would read as an empty store that the next write replaces.
int ReadWhole(const std::string& path, std::string& content) {
    content.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid())
        return errno;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return StoreFault::kNotAFile;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        content.append(buffer, static_cast<size_t>(n));
    }
}

thread_local StoreWriteFault lastWriteFault;

std::string SystemErrorText(int error) {
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

// The failed step's errno, for the file the change was for; a folder that could not be made without
// one (a part of its path is a file) is told as such.
tStoreStatus Failed(tStoreStatus status, const std::string& path, StoreWriteFault& fault) {
    fault.path = path;
    fault.error = errno != 0 ? errno : ENOTDIR;
    return status;
}

}  // namespace

RegistryStore::RegistryStore(std::string path, tScope scope) : m_path(std::move(path)), m_scope(scope) {}

RegistryStore RegistryStore::User() {
    std::string config = UserConfigFolder();
    return RegistryStore(EnvOr("JURN_USER_REGISTRY", config.empty() ? "" : config + "/jurn/registry"), tScope::USER);
}

RegistryStore RegistryStore::Machine() {
    return RegistryStore(EnvOr("JURN_MACHINE_REGISTRY", SystemFolder() + "/registry"), tScope::MACHINE);
}

tStoreStatus RegistryStore::ReadParsing(RegistryFile& file, StoreFault& fault) const {
    fault = StoreFault();
    fault.path = m_path;
    if (m_path.empty())
        return tStoreStatus::IO_ERROR;
    std::string content;
    const int error = ReadWhole(m_path, content);
    if (error == ENOENT) {
        file = RegistryFile();
        return tStoreStatus::OK;
    }
    if (error != 0) {
        fault.error = error;
        return tStoreStatus::IO_ERROR;
    }
    return file.Parse(content, fault.damage) ? tStoreStatus::OK : tStoreStatus::CORRUPT;
}

tStoreStatus RegistryStore::Read(RegistryFile& file, std::string* error) const {
    StoreFault fault;
    const tStoreStatus status = ReadParsing(file, fault);
    if (error != nullptr && (status == tStoreStatus::CORRUPT || fault.Unreadable()))
        *error = m_path + ": " + fault.Describe();
    return status;
}

bool RegistryStore::Fault(StoreFault& fault) const {
    RegistryFile file;
    const tStoreStatus status = ReadParsing(file, fault);
    return status == tStoreStatus::CORRUPT || fault.Unreadable();
}

tStoreStatus RegistryStore::Update(const std::function<tStoreStatus(RegistryFile&)>& change) const {
    std::string unsynced;
    StoreWriteFault fault;
    const tStoreStatus status = UpdateLocked(change, unsynced, fault);
    lastWriteFault = fault;
    // Logged once the lock is let go: the logger may read the settings as it starts.
    if (!unsynced.empty())
        LogWhenReady(LOG_LEVEL_ERROR, unsynced);
    return status;
}

tStoreStatus RegistryStore::UpdateLocked(const std::function<tStoreStatus(RegistryFile&)>& change,
                                         std::string& unsynced, StoreWriteFault& fault) const {
    if (m_path.empty())
        return tStoreStatus::IO_ERROR;
    const unsigned fileMode = m_scope == tScope::USER ? 0600 : 0644;
    const unsigned folderMode = m_scope == tScope::USER ? 0700 : 0755;
    errno = 0;  // MakeFolders fails without an errno where a part of the path is a file
    if (!MakeFolders(FolderOf(m_path), folderMode))
        return Failed(tStoreStatus::IO_ERROR, m_path, fault);

    FileLock lock(m_path + ".lock", fileMode);
    if (!lock.Held())
        return Failed(tStoreStatus::IO_ERROR, m_path, fault);

    // Re-read under the lock, so that a change made by another process meanwhile is kept.
    RegistryFile file;
    tStoreStatus status = Read(file);
    if (status != tStoreStatus::OK)
        return status;
    const std::string before = file.Serialize();
    status = change(file);
    if (status != tStoreStatus::OK)
        return status;
    const std::string after = file.Serialize();
    if (after == before)
        return tStoreStatus::OK;
    return WriteReplacing(after, unsynced, fault);
}

tStoreStatus RegistryStore::WriteReplacing(const std::string& content, std::string& unsynced,
                                           StoreWriteFault& fault) const {
    const std::string target = FileBehindLinks(m_path);
    if (target.empty()) {
        errno = ELOOP;
        return Failed(tStoreStatus::WRITE_FAILED, m_path, fault);
    }
    std::string temp = target + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.Valid())
        return Failed(tStoreStatus::WRITE_FAILED, target, fault);
    temp = name.data();
    // The user's store may hold a password: it is the user's alone, whoever made it and with
    // whatever mode. The machine's keeps the permissions an administrator gave it.
    mode_t mode = m_scope == tScope::USER ? 0600 : 0644;
    struct stat existing {};
    if (m_scope == tScope::MACHINE && ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;
    bool written = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), content) && ::fsync(fd.Get()) == 0;
    int writeError = errno;
    if (::close(fd.Release()) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (written && ::rename(temp.c_str(), target.c_str()) != 0) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        errno = writeError;
        return Failed(tStoreStatus::WRITE_FAILED, target, fault);
    }
    // The rename is durable only once the folder is synced (EINVAL: the file system cannot sync one).
    // The new file is in place all the same, and every reader sees it: the change is saved, and only
    // a crash of the system before it writes the folder could lose it (a folder that may not be
    // read, mode 0300, cannot be opened to sync).
    const std::string folderPath = FolderOf(target);
    UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid() || (::fsync(folder.Get()) != 0 && errno != EINVAL)) {
        unsynced = "The settings file " + target + " was saved, but its folder " + folderPath +
                   " could not be synced (" + SystemErrorText(errno) +
                   "): the change may be lost if the system stops before it writes the folder";
    }
    return tStoreStatus::OK;
}

StoreWriteFault RegistryStore::LastWriteFault() { return lastWriteFault; }

std::string StoreWriteFault::Describe() const { return SystemErrorText(error); }

std::string StoreFault::Describe() const {
    if (!Unreadable())
        return damage.Describe();
    if (error == kNotAFile)
        return "not a regular file (a device, a pipe or a socket)";
    return SystemErrorText(error);
}

std::vector<StoreFault> FaultyStores() {
    std::vector<StoreFault> faulty;
    for (const RegistryStore& store : {RegistryStore::User(), RegistryStore::Machine()}) {
        StoreFault fault;
        if (store.Fault(fault))
            faulty.push_back(fault);
    }
    return faulty;
}

}  // namespace Velna
