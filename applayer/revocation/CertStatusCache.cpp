#include "applayer/revocation/CertStatusCache.h"

#include "applayer/network/ConfigAccess.h"
#include "common/Log.h"
#include "common/MWException.h"
#include "common/Thread.h"
#include "common/UniqueFd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Velna {

namespace {

const unsigned long KIND = 2;
const int WAIT_STEP_MS = 100;
// A cache file is a few lines; anything much longer is not one.
const size_t MAX_FILE_BYTES = 64 * 1024;

int OpenPrivate(const std::string& path, int flags) {
    int fd;
    do
        fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool AllDigits(const std::string& text, size_t minLength, size_t maxLength) {
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool KnownCode(int code) {
    switch (code) {
    case CSC_STATUS_WAIT:
    case CSC_STATUS_VALID:
    case CSC_STATUS_VALID_OTHER:
    case CSC_STATUS_DATE:
    case CSC_STATUS_CONNECT:
    case CSC_STATUS_ISSUER:
    case CSC_STATUS_REVOKED:
    case CSC_STATUS_ERROR:
    case CSC_STATUS_SUSPENDED:
        return true;
    default:
        return false;
    }
}

// One line of the file as this system writes it, or null.
std::unique_ptr<APL_CscLine> ParseLine(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    if (fields.size() != 4 || !AllDigits(fields[0], 1, 10) || !AllDigits(fields[1], 1, 10) ||
        !AllDigits(fields[2], 1, 2))
        return nullptr;
    const std::string& end = fields[3];
    if (end.size() != 15 || end[8] != 'T' || !AllDigits(end.substr(0, 8), 8, 8) || !AllDigits(end.substr(9), 6, 6))
        return nullptr;
    const unsigned long long id = std::strtoull(fields[0].c_str(), nullptr, 10);
    const unsigned long long kind = std::strtoull(fields[1].c_str(), nullptr, 10);
    const int code = std::atoi(fields[2].c_str());
    if (id > 0xFFFFFFFFull || kind > 0xFFFFFFFFull || !KnownCode(code))
        return nullptr;
    return std::make_unique<APL_CscLine>(static_cast<unsigned long>(id), static_cast<unsigned long>(kind), code, end);
}

std::string UtcText(time_t when) {
    struct tm utc {};
    if (gmtime_r(&when, &utc) == nullptr)
        return std::string();
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    return std::string(text, length);
}

}  // namespace

// The exclusive flock on "<file>.lock", held from reading the file to rewriting it.
class APL_CertStatusCache::FileLock {
public:
    explicit FileLock(const std::string& path) : m_fd(OpenPrivate(path, O_RDWR | O_CREAT)) {
        if (m_fd.Get() < 0)
            return;
        int result;
        do
            result = flock(m_fd.Get(), LOCK_EX);
        while (result != 0 && errno == EINTR);
        m_locked = result == 0;
    }
    // Unlocks before the descriptor closes: a child made by fork() meanwhile holds a copy of the
    // descriptor, which would keep the lock until the child ends.
    ~FileLock() {
        if (m_locked)
            flock(m_fd.Get(), LOCK_UN);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_locked; }

private:
    UniqueFd m_fd;
    bool m_locked = false;
};

// The lock on the byte at the certificate's unique id in "<file>.busy", held while validating.
class APL_CertStatusCache::ComputeLock {
public:
    ComputeLock(const std::string& path, unsigned long uniqueId)
        : m_fd(OpenPrivate(path, O_RDWR | O_CREAT)), m_uniqueId(uniqueId) {}
    // True when this caller now holds the byte: nobody else is validating the certificate.
    bool tryLock() {
        if (m_fd.Get() < 0)
            return true;  // without the side file there is no one to tell apart: go ahead
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(m_uniqueId);
        range.l_len = 1;
        return fcntl(m_fd.Get(), F_OFD_SETLK, &range) == 0;
    }

private:
    UniqueFd m_fd;  // closing it releases the byte
    unsigned long m_uniqueId;
};

APL_CertStatusCache::APL_CertStatusCache(APL_CryptoFwk* cryptoFwk) : m_cryptoFwk(cryptoFwk) {
    APL_Config file(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_CACHEFILE);
    APL_Config lines(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_LINENUMB);
    APL_Config validity(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY);
    APL_Config wait(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_WAITDELAY);
    m_fileName = file.getString();
    m_lineLimit = static_cast<unsigned long>(std::max(1L, lines.getLong()));
    m_validitySeconds = std::max(0L, validity.getLong());
    m_waitSeconds = std::max(0L, wait.getLong());
}

APL_CertStatusCache::~APL_CertStatusCache() {
    resetLines();
    MWLOG(LEV_INFO, MOD_APPLAYER, L"Delete CertStatusCache object");
}

std::string APL_CertStatusCache::utcTimeAfter(long seconds) { return UtcText(std::time(nullptr) + seconds); }

int APL_CertStatusCache::convertStatus(int status) {
    switch (status) {
    case 1:  // valid
        return CSC_STATUS_VALID;
    case 2:
    case 3:
        return CSC_STATUS_VALID_OTHER;
    case 4:  // revoked
        return CSC_STATUS_REVOKED;
    case 5:  // suspended
        return CSC_STATUS_SUSPENDED;
    case 6:  // connection
        return CSC_STATUS_CONNECT;
    case 7:  // issuer
        return CSC_STATUS_ISSUER;
    default:
        return CSC_STATUS_ERROR;
    }
}

int APL_CertStatusCache::getCertStatus(unsigned long uniqueId, const std::function<int()>& validate) {
    std::unique_ptr<ComputeLock> computeLock;
    int code;
    while ((code = getStatusFromCache(uniqueId, KIND, computeLock)) == CSC_STATUS_WAIT)
        CThread::SleepMillisecs(WAIT_STEP_MS);
    if (code != CSC_STATUS_NONE)
        return code;
    try {
        code = validate();
    } catch (...) {
        // The mark would keep the others waiting for nothing until its end.
        dropMark(uniqueId, KIND);
        throw;
    }
    storeStatus(uniqueId, KIND, code);
    return code;  // computeLock is released only now, after the result is in the file
}

int APL_CertStatusCache::getStatusFromCache(unsigned long uniqueId, unsigned long kind,
                                            std::unique_ptr<ComputeLock>& computeLock) {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::unique_ptr<FileLock> lock;
    if (!loadFile(lock))
        return CSC_STATUS_CACHE_ERROR;

    auto found = std::find_if(m_lines.begin(), m_lines.end(), [&](const std::unique_ptr<APL_CscLine>& line) {
        return line->m_uniqueId == uniqueId && line->m_kind == kind;
    });
    const std::string now = utcTimeAfter(0);
    if (found != m_lines.end() && now < (*found)->m_validityEnd) {
        const int code = (*found)->m_code;
        if (code != CSC_STATUS_WAIT && code != CSC_STATUS_CONNECT && code != CSC_STATUS_ISSUER)
            return code;
    }
    // Another caller may be validating the certificate (its mark is in the file, or its mark
    // expired while it still works): then wait for it. A mark whose validation is no longer
    // running (its process ended) is taken over.
    auto mine = std::make_unique<ComputeLock>(m_fileName + ".busy", uniqueId);
    if (!mine->tryLock())
        return CSC_STATUS_WAIT;
    if (found != m_lines.end())
        m_lines.erase(found);
    m_lines.push_back(std::make_unique<APL_CscLine>(uniqueId, kind, CSC_STATUS_WAIT, utcTimeAfter(m_waitSeconds)));
    writeFile(lock);
    computeLock = std::move(mine);
    return CSC_STATUS_NONE;
}

void APL_CertStatusCache::storeStatus(unsigned long uniqueId, unsigned long kind, int code) {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::unique_ptr<FileLock> lock;
    if (!loadFile(lock))
        return;
    APL_CscLine* line = nullptr;
    for (auto& candidate : m_lines)
        if (candidate->m_uniqueId == uniqueId && candidate->m_kind == kind)
            line = candidate.get();
    if (line == nullptr) {
        m_lines.push_back(std::make_unique<APL_CscLine>(uniqueId, kind, code, std::string()));
        line = m_lines.back().get();
    }
    line->m_code = code;
    line->m_validityEnd = utcTimeAfter(m_validitySeconds);
    writeFile(lock);
}

void APL_CertStatusCache::dropMark(unsigned long uniqueId, unsigned long kind) {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::unique_ptr<FileLock> lock;
    if (!loadFile(lock))
        return;
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [&](const std::unique_ptr<APL_CscLine>& line) {
                                     return line->m_uniqueId == uniqueId && line->m_kind == kind &&
                                            line->m_code == CSC_STATUS_WAIT;
                                 }),
                  m_lines.end());
    writeFile(lock);
}

bool APL_CertStatusCache::ensureFolder() const {
    const size_t slash = m_fileName.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string folder = m_fileName.substr(0, slash);
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Create the missing folders, each private to the user.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            return true;
    }
}

bool APL_CertStatusCache::loadFile(std::unique_ptr<FileLock>& lock) {
    resetLines();
    if (m_fileName.empty() || !ensureFolder()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "CertStatusCache: Failed to open cache file for writing. Error code: %d", errno);
        return false;
    }
    lock = std::make_unique<FileLock>(m_fileName + ".lock");
    if (!lock->locked()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "CertStatusCache: Failed to open cache file for writing. Error code: %d", errno);
        lock.reset();
        return false;
    }

    UniqueFd file(OpenPrivate(m_fileName, O_RDONLY));
    if (file.Get() < 0) {
        if (errno == ENOENT)
            MWLOG(LEV_INFO, MOD_APPLAYER,
                  "CertStatusCache: Failed to open cache file for reading. No such file or directory");
        else  // a link or something else in its place: rebuilt by the next rewrite
            MWLOG(LEV_WARNING, MOD_APPLAYER, "CertStatusCache: cache file not readable (%s), it is rebuilt",
                  std::strerror(errno));
        return true;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(file.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > MAX_FILE_BYTES)
            break;
    }

    // Every line must be one this system wrote; otherwise nothing of the file is trusted.
    bool damaged = text.size() > MAX_FILE_BYTES || (!text.empty() && text.back() != '\n');
    // A validity end further away than any this system writes comes from a clock set back or
    // from a damaged file: such a line counts as expired.
    const std::string latest = utcTimeAfter(std::max(m_validitySeconds, m_waitSeconds) + 60);
    size_t start = 0;
    while (!damaged && start < text.size()) {
        const size_t end = text.find('\n', start);
        std::unique_ptr<APL_CscLine> line = ParseLine(text.substr(start, end - start));
        if (!line) {
            damaged = true;
            break;
        }
        if (line->m_validityEnd > latest)
            line->m_validityEnd.clear();
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
    if (damaged) {
        MWLOG(LEV_WARNING, MOD_APPLAYER, "CertStatusCache: the cache file is damaged, it is rebuilt");
        resetLines();
    }
    return true;
}

bool APL_CertStatusCache::writeFile(std::unique_ptr<FileLock>& lock) {
    // Only while the file lock is held: lines read without it are not the file's.
    if (!lock)
        return false;
    while (m_lines.size() > m_lineLimit) {
        auto oldest =
            std::min_element(m_lines.begin(), m_lines.end(),
                             [](const std::unique_ptr<APL_CscLine>& a, const std::unique_ptr<APL_CscLine>& b) {
                                 return a->m_validityEnd < b->m_validityEnd;
                             });
        m_lines.erase(oldest);
    }
    const std::string now = utcTimeAfter(0);
    std::string text;
    for (const auto& line : m_lines) {
        if (!(now < line->m_validityEnd))
            continue;
        char entry[64];
        std::snprintf(entry, sizeof entry, "%lu|%lu|%d|%s\n", line->m_uniqueId, line->m_kind, line->m_code,
                      line->m_validityEnd.c_str());
        text += entry;
    }

    const std::string temporary = m_fileName + ".tmp";
    unlink(temporary.c_str());  // a leftover of a writer that died; never followed if a link
    bool written = false;
    {
        UniqueFd file(OpenPrivate(temporary, O_WRONLY | O_CREAT | O_EXCL));
        written = file.Get() >= 0 && WriteAll(file.Get(), text) && fsync(file.Get()) == 0;
    }
    if (!written || rename(temporary.c_str(), m_fileName.c_str()) != 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "CertStatusCache: Failed to open cache file for writing. Error code: %d", errno);
        unlink(temporary.c_str());
        lock.reset();
        return false;
    }
    lock.reset();
    return true;
}

void APL_CertStatusCache::resetLines() { m_lines.clear(); }

}  // namespace Velna
