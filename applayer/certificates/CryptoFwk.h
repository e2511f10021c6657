#pragma once
// The application layer's certificate arithmetic on OpenSSL: unique certificate ids, issuer and
// CRL-issuer checks, digests, the fields of a certificate, the revocation addresses it names,
// parsed CRLs (kept in a memory cache of ten), the OCSP request and the check of its answer, and
// the test whether a root is the built-in root of the national card PKI.
//
// One framework serves every thread of the process. Unparsable DER, null arguments and missing
// public keys raise VELNA_ERR_CHECK. Certificate bytes may carry padding after the DER object (as
// the card's certificate files do): it is ignored.
#include "applayer/util/OpenSslPtr.h"
#include "common/ByteArray.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velna {

class CrlMemoryCache;

// The fields of a certificate as the certificate objects show them.
struct tCertifInfo {
    std::string serialNumber;   // upper-case hexadecimal
    std::string ownerName;      // subject common name, UTF-8
    std::string issuerName;     // issuer common name, UTF-8
    std::string validityBegin;  // "%d/%m/%Y"
    std::string validityEnd;
    unsigned long keyLength = 0;  // bits; 0 when the key cannot be read
};

// Results of a revocation check.
enum tRevocationCode {
    REVOCATION_STOPPED = 0,  // the exchange stopped in an unexpected state
    REVOCATION_GOOD = 1,
    REVOCATION_REVOKED = 2,
    REVOCATION_CONNECT = 3,  // the responder could not be reached
    REVOCATION_ERROR = 4,    // bad or unverifiable answer, wrong nonce, not in the answer, bad input
    REVOCATION_UNKNOWN = 5,  // unknown to the responder, or no responder named
    REVOCATION_ON_HOLD = 6,  // revoked with reason certificateHold
};

// What one OCSP exchange may cost: each wait on the connection (connecting, sending, receiving)
// ends after waitMs, the whole exchange after totalMs, and an answer longer than maxResponseBytes
// is dropped; so a responder that never answers or sends endless bytes fails in bounded time.
struct OcspLimits {
    long waitMs = 10000;
    long totalMs = 30000;
    size_t maxResponseBytes = 100 * 1024;
};

class APL_CryptoFwk {
public:
    APL_CryptoFwk();
    virtual ~APL_CryptoFwk();
    APL_CryptoFwk(const APL_CryptoFwk&) = delete;
    APL_CryptoFwk& operator=(const APL_CryptoFwk&) = delete;

    // True when the bytes hold the built-in root certificate.
    virtual bool VerifyRoot(const CByteArray& der) = 0;

    // OpenSSL's X509_issuer_and_serial_hash: the status cache file keys certificates by it.
    unsigned long GetCertUniqueID(const CByteArray& der);
    // True when the issuer's public key verifies the certificate's signature.
    bool VerifyCertSignature(X509* cert, X509* issuer);
    // True when the CRL's issuer is the certificate's subject and its key verifies the CRL.
    bool IsCrlIssuer(X509_CRL* crl, X509* cert);

    // The digest of the data into out (replacing its contents).
    bool GetHash(const CByteArray& data, const EVP_MD* algorithm, CByteArray* out);
    // True only when expected equals the digest of the data in length and content.
    bool VerifyHash(const CByteArray& data, const CByteArray& expected, const EVP_MD* algorithm);

    bool GetCertInfo(const CByteArray& der, tCertifInfo& info);
    // The date written in a UTCTime or GeneralizedTime as "%d/%m/%Y"; empty when it holds none.
    void TimeToString(const ASN1_TIME* time, std::string& out);

    // The first OCSP responder address of the authority information access, or the first URI of
    // the CRL distribution points: an empty text when the certificate has no such extension, no
    // value when it has one without such an address.
    std::optional<std::string> GetOCSPUrl(X509* cert);
    std::optional<std::string> GetCDPUrl(X509* cert);

    // The parsed CRL for these bytes, from the memory cache; null when they do not parse. The CRL
    // stays valid while the caller holds it, even when its slot is reused.
    std::shared_ptr<X509_CRL> GetX509CRL(const CByteArray& crlBytes);

    // OCSP. The certificate id is made with the default digest (SHA-1) of certificate and issuer;
    // the request holds the id and a nonce of 16 random bytes.
    OcspCertIdPtr GetOCSPCertId(X509* cert, X509* issuer);
    OcspRequestPtr BuildOCSPRequest(OCSP_CERTID* certId);
    // Checks a responder's answer to request: successful, with the request's nonce, signed by a
    // responder that chains to one of the trusted CA certificates (issuer as the only untrusted
    // intermediate), and holding the status of certId. Returns REVOCATION_GOOD, _REVOKED, _ON_HOLD
    // or _UNKNOWN from the answer, REVOCATION_ERROR for everything else (also a null response).
    int CheckOCSPResponse(OCSP_REQUEST* request, OCSP_RESPONSE* response, OCSP_CERTID* certId, X509* issuer,
                          const std::vector<CByteArray>& trustedCAs, const char* url);

    // One certificate checked with its issuer at the responder that it names, trusting the given
    // CA certificates (the certificate store's SOD CA list). The DER of the answer is appended to
    // out (when given) unless the code is REVOCATION_CONNECT or _ERROR. Never throws for network
    // or input faults: they are codes.
    int ValidateOCSP(const CByteArray& certDer, const CByteArray& issuerDer, const std::vector<CByteArray>& trustedCAs,
                     CByteArray* out);
    // One OCSP exchange with the responder at url (directly, through the proxy of the settings or
    // of the PAC file; https with the server's name checked against the system's CA certificates).
    // response receives the answer when one came. VELNA_ERR_CHECK for an empty url or a null id.
    int GetOCSPResponse(const char* url, OCSP_CERTID* certId, OcspResponsePtr& response, X509* issuer,
                        const std::vector<CByteArray>& trustedCAs);
    // Where to connect for url: the proxy that the settings name at this moment (then the target is
    // the whole url and there is no TLS), or the url's own host, port (80 or 443 by default) and
    // path. False when url does not parse or the proxy is misconfigured (ProxyChoice.h).
    bool ParseOcspUrl(const std::string& url, std::string& host, std::string& port, std::string& path, bool& tls,
                      bool& viaProxy);

    // The second, simpler OCSP client, for the revocation values of signatures: the DER of the
    // responder's whole answer for cert (any status) when its nonce matches the request's (or it has
    // none) and its signature verifies against the certificates of the card in the application
    // layer's reader; empty bytes for any failure, each with a line on the standard error stream.
    // The request goes through the proxy of the moment (ProxyChoice.h), over TLS for an https
    // address; a misconfigured proxy sends nothing. VELNA_ERR_NO_READER and the card's errors pass.
    CByteArray sendOCSPRequest(X509* cert, X509* issuer, const char* url);
    // That client's check of an answer to its request.
    bool verifyOCSPResponse(OCSP_REQUEST* request, OCSP_RESPONSE* response);

    void setOcspLimits(const OcspLimits& limits) { m_ocspLimits = limits; }
    const OcspLimits& getOcspLimits() const { return m_ocspLimits; }

    // The DER encoding of an OCSP answer; empty for none or one that cannot be encoded.
    static CByteArray OcspResponseDer(OCSP_RESPONSE* response);
    // DER parsing that ignores padding after the object; VELNA_ERR_CHECK when it does not parse.
    static X509Ptr ParseCertificate(const CByteArray& der);
    static X509CrlPtr ParseCrl(const CByteArray& der);

private:
    std::unique_ptr<CrlMemoryCache> m_crlCache;
    OcspLimits m_ocspLimits;
};

// The framework of the national card: its built-in root is the national PKI's root.
class APL_CryptoFwkQuarn : public APL_CryptoFwk {
public:
    APL_CryptoFwkQuarn();
    ~APL_CryptoFwkQuarn() override;

    // True when the bytes hold a certificate whose DER encoding is exactly that of the built-in root
    // (padding after it ignored); false for anything else, empty or truncated bytes included.
    bool VerifyRoot(const CByteArray& der) override;
};

}  // namespace Velna
