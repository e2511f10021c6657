// APL_CertStatusCache: the certificate status cache, a small text file that every process of the
// system shares. It keeps the result of each certificate's validation for a short time, and makes
// one caller validate a certificate while the others wait for its result. One per CAppLayer.
//
// The file holds one line per certificate: unique id, kind (always 2), cache code and the end of
// the line's validity as "%Y%m%dT%H%M%S" in UTC, separated by "|". Every read-modify-write of it
// runs under an exclusive flock on a side lock file ("<file>.lock"); a rewrite goes to a temporary
// file that is synced and renamed over the old one, so a reader never sees half a file. A file that
// does not parse as a whole is not trusted: its lines are dropped and the next rewrite rebuilds it.
//
// Who is validating a certificate is known from a lock on one byte (at the certificate's unique
// id) of a second side file ("<file>.busy"), held for the whole validation. The kernel frees it
// when its holder ends, also by SIGKILL, so a waiting caller takes over at once instead of
// waiting for the mark of a dead validation to expire.
#ifndef JURN_APPLAYER_CERTSTATUSCACHE_H
#define JURN_APPLAYER_CERTSTATUSCACHE_H

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velna {

class APL_Certif;
class APL_Certifs;
class APL_CryptoFwk;

// Cache codes, as the file holds them.
enum tCscStatus {
    CSC_STATUS_WAIT = 0,  // being validated by some caller
    CSC_STATUS_NONE = 1,  // no usable code: validate
    CSC_STATUS_VALID = 2,
    CSC_STATUS_VALID_OTHER = 3,  // statuses 2 and 3 (never produced)
    CSC_STATUS_DATE = 5,         // outside the validity period
    CSC_STATUS_CONNECT = 6,      // responder or CRL not reachable (never served from the file)
    CSC_STATUS_ISSUER = 7,       // an issuer is missing (never served from the file)
    CSC_STATUS_REVOKED = 8,
    CSC_STATUS_ERROR = 9,
    CSC_STATUS_CACHE_ERROR = 10,  // the cache file could not be read or created (never written)
    CSC_STATUS_SUSPENDED = 11,
};

// One line of the file.
class APL_CscLine {
public:
    APL_CscLine(unsigned long uniqueId, unsigned long kind, int code, std::string validityEnd)
        : m_uniqueId(uniqueId), m_kind(kind), m_code(code), m_validityEnd(std::move(validityEnd)) {}
    virtual ~APL_CscLine() = default;

    unsigned long m_uniqueId;
    unsigned long m_kind;
    int m_code;
    std::string m_validityEnd;  // UTC, "%Y%m%dT%H%M%S"
};

class APL_CertStatusCache {
public:
    // Reads the file name, line limit, validity and wait delay settings.
    explicit APL_CertStatusCache(APL_CryptoFwk* cryptoFwk);
    virtual ~APL_CertStatusCache();
    APL_CertStatusCache(const APL_CertStatusCache&) = delete;
    APL_CertStatusCache& operator=(const APL_CertStatusCache&) = delete;

    APL_CryptoFwk* cryptoFwk() const { return m_cryptoFwk; }
    const std::string& fileName() const { return m_fileName; }

    // The cache code of the certificate with that unique id in the store: from the file while a
    // result is valid there, else validated now (the chain, its validity period, OCSP first and
    // the CRL as fall-back). VELNA_ERR_CHECK for a null store.
    int getCertStatus(unsigned long uniqueId, APL_Certifs* store);
    // The same with the validation given: validate() returns a cache code, and runs only when the
    // file holds no usable code and no other caller is validating the certificate.
    int getCertStatus(unsigned long uniqueId, const std::function<int()>& validate);

    // Cache code of an APL_CertifStatus value.
    static int convertStatus(int status);

    // The current UTC time plus the seconds, as the file writes validity ends.
    static std::string utcTimeAfter(long seconds);

private:
    class FileLock;
    class ComputeLock;

    // The code in the file for (uniqueId, kind), or CSC_STATUS_NONE after writing this caller's mark
    // (then computeLock holds the validation's lock), or CSC_STATUS_WAIT while another caller
    // validates, or CSC_STATUS_CACHE_ERROR.
    int getStatusFromCache(unsigned long uniqueId, unsigned long kind, std::unique_ptr<ComputeLock>& computeLock);
    // Writes the computed code over this caller's mark.
    void storeStatus(unsigned long uniqueId, unsigned long kind, int code);
    // Drops this caller's mark after a validation that failed with an exception.
    void dropMark(unsigned long uniqueId, unsigned long kind);
    int checkCertValidation(unsigned long uniqueId, unsigned long kind, APL_Certifs* store);
    int validateCertificate(APL_Certif* cert, unsigned long stepsLeft);

    // Takes the file lock and reads the file into m_lines; false when the lock file or the file
    // cannot be opened (lines then empty).
    bool loadFile(std::unique_ptr<FileLock>& lock);
    // Writes m_lines (at most the line limit, without expired ones) and releases the lock.
    bool writeFile(std::unique_ptr<FileLock>& lock);
    void resetLines();
    bool ensureFolder() const;

    std::mutex m_mutex;
    APL_CryptoFwk* m_cryptoFwk;  // lent by CAppLayer
    std::string m_fileName;
    unsigned long m_lineLimit;
    long m_validitySeconds;
    long m_waitSeconds;
    std::vector<std::unique_ptr<APL_CscLine>> m_lines;
};

}  // namespace Velna

#endif
