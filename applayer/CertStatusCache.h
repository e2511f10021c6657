// APL_CertStatusCache: the certificate status cache, a file shared between processes, bound to the
// cryptographic framework that validates the certificates. One per CAppLayer, created when the
// application layer starts; its file and its operations come with certificate validation.
#ifndef JURN_APPLAYER_CERTSTATUSCACHE_H
#define JURN_APPLAYER_CERTSTATUSCACHE_H

namespace Velna {

class APL_CryptoFwk;

class APL_CertStatusCache {
public:
    explicit APL_CertStatusCache(APL_CryptoFwk* cryptoFwk);
    ~APL_CertStatusCache();
    APL_CertStatusCache(const APL_CertStatusCache&) = delete;
    APL_CertStatusCache& operator=(const APL_CertStatusCache&) = delete;

    APL_CryptoFwk* cryptoFwk() const { return m_cryptoFwk; }

private:
    APL_CryptoFwk* m_cryptoFwk;  // lent by CAppLayer
};

}  // namespace Velna

#endif
