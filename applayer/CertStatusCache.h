// APL_CertStatusCache: the certificate status cache, a file shared between processes, bound to the
// cryptographic framework that validates the certificates. One per CAppLayer, created when the
// application layer starts; its file and its operations come with certificate validation.
#ifndef JURN_APPLAYER_CERTSTATUSCACHE_H
#define JURN_APPLAYER_CERTSTATUSCACHE_H

namespace Velna {

class APL_Certifs;
class APL_CryptoFwk;

// The codes of the cache file.
enum tCscStatus {
    CSC_STATUS_WAIT = 0,  // being computed by some caller
    CSC_STATUS_NONE = 1,  // no usable code: compute it
    CSC_STATUS_VALID = 2,
    CSC_STATUS_VALID_OTHER = 3,  // never produced
    CSC_STATUS_DATE = 5,         // outside the validity period
    CSC_STATUS_CONNECT = 6,      // responder or CRL not reachable
    CSC_STATUS_ISSUER = 7,       // an issuer is missing
    CSC_STATUS_REVOKED = 8,
    CSC_STATUS_ERROR = 9,
    CSC_STATUS_CACHE_ERROR = 10,  // the cache file could not be read or created
    CSC_STATUS_SUSPENDED = 11,
};

class APL_CertStatusCache {
public:
    explicit APL_CertStatusCache(APL_CryptoFwk* cryptoFwk);
    ~APL_CertStatusCache();
    APL_CertStatusCache(const APL_CertStatusCache&) = delete;
    APL_CertStatusCache& operator=(const APL_CertStatusCache&) = delete;

    APL_CryptoFwk* cryptoFwk() const { return m_cryptoFwk; }

    // The cache code of the certificate with that unique id in that store; VELNA_ERR_CHECK for a
    // null store.
    int getCertStatus(unsigned long ulUniqueId, APL_Certifs* store);

private:
    APL_CryptoFwk* m_cryptoFwk;  // lent by CAppLayer
};

}  // namespace Velna

#endif
