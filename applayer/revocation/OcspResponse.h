// APL_OcspResponse: the OCSP responder named by a certificate, and the last answer it gave. An
// answer that the certificate is revoked or on hold is reused for the validity seconds of the
// status cache; any other answer is asked for again at the next check.
#ifndef JURN_APPLAYER_OCSPRESPONSE_H
#define JURN_APPLAYER_OCSPRESPONSE_H

#include "applayer/certificates/CertifTypes.h"
#include "common/ByteArray.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace Velna {

class APL_Certif;
class APL_CryptoFwk;

enum APL_HashAlgo {
    APL_ALGO_SHA1 = 0,
    APL_ALGO_SHA256 = 1,
};

class APL_OcspResponse {
public:
    // The responder of the certificate (made by APL_Certif::getOcspResponse).
    APL_OcspResponse(const char* uri, APL_Certif* cert);
    // A responder asked about the identifiers of a certificate. No request is made from them:
    // verifyCert and getResponse answer APL_CERTIF_STATUS_UNKNOWN.
    APL_OcspResponse(const char* uri, APL_HashAlgo algo, const CByteArray& issuerNameHash,
                     const CByteArray& issuerKeyHash, const CByteArray& serialNumber);
    virtual ~APL_OcspResponse();
    APL_OcspResponse(const APL_OcspResponse&) = delete;
    APL_OcspResponse& operator=(const APL_OcspResponse&) = delete;

    const char* getUri() const { return m_uri.c_str(); }
    APL_CertifStatus verifyCert();
    // The same check; out receives the DER of the answer (empty when none came).
    APL_CertifStatus getResponse(CByteArray& out);

private:
    APL_CertifStatus check(CByteArray* out);

    std::string m_uri;
    APL_Certif* m_cert;  // not owned; null for the identifier form
    std::mutex m_mutex;  // the held answer
    CByteArray m_response;
    APL_CertifStatus m_status = APL_CERTIF_STATUS_NONE;
    std::chrono::steady_clock::time_point m_validUntil;
    long m_validitySeconds;
    APL_CryptoFwk* m_cryptoFwk;
};

// The status of a revocation code of the framework's OCSP client or CRL check.
APL_CertifStatus revocationStatus(int code);

}  // namespace Velna

#endif
