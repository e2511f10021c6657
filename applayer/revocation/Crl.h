// APL_Crl: the CRL of one distribution point of a certificate, downloaded anew at each check and
// parsed once per distinct content (the framework's CRL memory cache). A CRL counts only when it
// comes from the certificate's own issuer (its signature verifying with the issuer's key) and is
// not past its next update.
#ifndef JURN_APPLAYER_CRL_H
#define JURN_APPLAYER_CRL_H

#include "applayer/certificates/CertifTypes.h"
#include "common/ByteArray.h"

#include <atomic>
#include <string>

namespace Velna {

class APL_Certif;
class APL_CryptoFwk;

enum APL_CrlStatus {
    APL_CRL_STATUS_OK = 1,       // CRL bytes obtained
    APL_CRL_STATUS_CONNECT = 2,  // no bytes: the download failed
    APL_CRL_STATUS_ERROR = 3,
};

class APL_Crl {
public:
    // A CRL for that address without certificate: it can be fetched, not checked against.
    explicit APL_Crl(const char* uri);
    // The CRL of the certificate's distribution point (made by APL_Certif::getCRL).
    APL_Crl(const char* uri, APL_Certif* cert);
    virtual ~APL_Crl();
    APL_Crl(const APL_Crl&) = delete;
    APL_Crl& operator=(const APL_Crl&) = delete;

    const char* getUri() const { return m_uri.c_str(); }
    // Downloads the CRL anew (the flag is not used).
    APL_CrlStatus getData(CByteArray& out, bool forceDownload = false);
    // The certificate's status in the CRL. VELNA_ERR_BAD_USAGE without certificate.
    APL_CertifStatus verifyCert(bool forceDownload = false);
    // Null: no part of this system learns the CRL's issuer as a certificate. Fetches the CRL once.
    // VELNA_ERR_BAD_USAGE without certificate.
    APL_Certif* getIssuer();
    // Empty, for the same reason.
    const char* getIssuerName();

private:
    std::string m_uri;
    std::atomic<bool> m_fetched{false};
    APL_Certif* m_cert;          // not owned; null for a CRL made from an address
    APL_CryptoFwk* m_cryptoFwk;  // the application layer's
};

}  // namespace Velna

#endif
