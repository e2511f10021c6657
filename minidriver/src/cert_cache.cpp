/*
 * Stores the bytes of a card's certificate file in a private folder of the user and gives them
 * back later. The constructor settles the path, and an empty path means no cache, so usable() has
 * to be asked before read() or write(). read() judges only the file on disk; its bytes must still
 * pass matchesCard() before they may stand for the card's file. write() swaps in a complete new
 * file by renaming, so a reader meets the old copy or the new one, not a half-written one.
 */
#include "cert_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "card_commands.h"
#include "log.h"
#include "settings_store.h"
#include "vendor_context.h"

namespace mdrv {
namespace {

// Owns one descriptor and closes it on every way out of the scope. Copying is deleted because two
// owners would close the same number twice, and the second close could hit a file opened in
// between.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool runsInSvchost() {
    char path[513] = {};
    // readlink() adds no terminator; the zeroed buffer and the byte held back supply it. A failed
    // call gives -1 and counts as not running in svchost.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 && std::strstr(path, "svchost") != nullptr;
}

// The cache folder, created 0700 when missing; empty when it cannot be used.
std::string cacheFolder() {
    const std::string base = userCacheFolder();
    if (base.empty())
        return "";
    // The user's cache folder itself may not exist yet on a fresh account (0700, as XDG asks).
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        logTrace(LOG_DEBUG, "getCacheFilePath", "Cannot create %s: errno=%d", base.c_str(), errno);
    const std::string folder = base + "/jurn-mdrv";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (errno == ENOENT)
            logTrace(LOG_ERROR, "getCacheFilePath",
                     "Failed to create cache dir at %s due to missing parent, shouldn't happen!", folder.c_str());
        else
            logTrace(LOG_ERROR, "getCacheFilePath", "Failed to create cache dir at %s: errno=%d", folder.c_str(),
                     errno);
        return "";
    }
    // EEXIST does not tell what stands at the path. lstat() does not follow a link, so a symbolic
    // link fails S_ISDIR here even when it points to a folder.
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        logTrace(LOG_ERROR, "getCacheFilePath", "Cache dir %s is not a folder of this user", folder.c_str());
        return "";
    }
    // A folder that was there before may have wider rights: 0755 & 077 gives 055, so it is
    // narrowed to 0700 or not used.
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        logTrace(LOG_ERROR, "getCacheFilePath", "Cannot make cache dir %s private: errno=%d", folder.c_str(), errno);
        return "";
    }
    return folder;
}

void writeAll(int fd, const std::uint8_t* data, std::size_t length, bool& ok) {
    // write() may take fewer bytes than offered, so the loop goes on with the rest until nothing
    // is left or a call fails.
    while (ok && length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n <= 0) {
            ok = false;
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

}  // namespace

bool isPaddedCertificate(const std::uint8_t* data, std::size_t length) {
    const unsigned char* p = data;
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(length)), &X509_free);
    if (!cert)
        return false;
    // d2i_X509 has moved p just behind the certificate it parsed. With 1200 bytes of DER in a
    // 3000-byte file, the remaining 1800 must all be zero.
    for (const std::uint8_t* rest = p; rest < data + length; ++rest)
        if (*rest != 0)
            return false;
    return true;
}

CertCache::CertCache(md::CARD_DATA* cardData, std::uint8_t fileId) {
    if (runsInSvchost())
        return;
    const std::string folder = cacheFolder();
    if (folder.empty())
        return;
    // The name needs the serial number of this very card, not the zeros of a context that has
    // not asked for it yet.
    md::DWORD rc = ensureCardSerial(cardData);
    if (rc != 0) {
        logTrace(LOG_ERROR, "getCacheFilePath", "No serial number for the cache name: [0x%02X]", rc);
        return;
    }
    const VendorContext* vendor = vendorOf(cardData);
    // 16 serial bytes give 32 hex digits, the file identifier 2 more, and the terminator makes 35.
    // Each snprintf ends with a zero that the next one overwrites.
    char name[35];
    for (int i = 0; i < 16; ++i)
        std::snprintf(name + 2 * i, 3, "%02X", vendor->abSerialNumber[i]);
    std::snprintf(name + 32, 3, "%02X", fileId);
    path_ = folder + "/" + name;
}

bool CertCache::read(std::vector<std::uint8_t>& bytes) const {
    logTrace(LOG_INFO, "readFromCache", "Opening file ");
    Fd fd(open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            logTrace(LOG_INFO, "readFromCache", "Cache Miss for file %s", path_.c_str());
        else
            logTrace(LOG_ERROR, "readFromCache", "Cannot open cache file %s: errno=%d", path_.c_str(), errno);
        return false;
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so the file examined is the one read
    // below.
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_size > static_cast<off_t>(kCertBufferSize) || st.st_size <= 0) {
        logTrace(LOG_ERROR, "readFromCache", "Cache file %s is no certificate file of this user", path_.c_str());
        return false;
    }
    logTrace(LOG_INFO, "readFromCache", "Found cache file, size=%d", static_cast<int>(st.st_size));
    bytes.assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // A file that became shorter after fstat() ends the loop early and counts as a miss.
    if (got != bytes.size()) {
        logTrace(LOG_ERROR, "readFromCache", "Error reading cached file: errno=%d", errno);
        return false;
    }
    return true;
}

bool CertCache::matchesCard(const std::vector<std::uint8_t>& cached, const std::uint8_t* cardStart,
                            std::size_t cardStartLength) const {
    // The size comparison must come first, as it keeps memcmp inside the cached bytes.
    if (cached.size() < cardStartLength || std::memcmp(cached.data(), cardStart, cardStartLength) != 0) {
        logTrace(LOG_WARNING, "readFromCache", "Cache file %s differs from the card: read again", path_.c_str());
        return false;
    }
    if (!isPaddedCertificate(cached.data(), cached.size())) {
        logTrace(LOG_WARNING, "readFromCache", "Cache file %s is damaged: read again", path_.c_str());
        return false;
    }
    return true;
}

void CertCache::write(const std::uint8_t* data, std::size_t length) const {
    logTrace(LOG_INFO, "QuarnReadCert", "certPath: %s", path_.c_str());
    logTrace(LOG_INFO, "CacheCertificate", "Opening cache file %s", path_.c_str());
    // The temporary file lies beside the target because rename() works only within one file
    // system; mkostemp fills in the X characters in place.
    std::string temp = path_ + ".XXXXXX";
    int raw = mkostemp(temp.data(), O_CLOEXEC);  // 0600
    if (raw < 0) {
        logTrace(LOG_ERROR, "CacheCertificate", "Failed to open cache file: %s", path_.c_str());
        return;
    }
    bool ok = true;
    {
        Fd fd(raw);
        writeAll(fd.get(), data, length, ok);
        // The data is flushed before the rename, so that a crash does not leave the final name on
        // an incomplete file.
        ok = ok && fsync(fd.get()) == 0;
    }
    // On failure the old copy stays as it was and only the temporary file is removed; the caller
    // is not told.
    if (!ok || rename(temp.c_str(), path_.c_str()) != 0) {
        logTrace(LOG_ERROR, "CacheCertificate", "Failed to write cache file: %s", path_.c_str());
        unlink(temp.c_str());
    }
}

}  // namespace mdrv
