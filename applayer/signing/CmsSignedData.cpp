/*
 * Builds a detached PKCS #7 signature in two halves, with the signing itself done by the caller in
 * between. computeHash_pkcs7 fills the caller's PKCS7 with the signer, the certificates and the
 * signed attributes, and hashes those attributes; getSignedData_pkcs7 puts the resulting signature
 * into the same signer info, may time-stamp it, and encodes the object as hex. Nothing is kept
 * between the halves but p7 and the signer info inside it, so both calls need the same pair, in
 * that order. certificateChainOf stands apart: it orders loose certificates into an issuer chain
 * by checking names and signatures.
 */
#include "applayer/signing/CmsSignedData.h"

#include "applayer/util/OpenSslPtr.h"
#include "common/Log.h"

#include <openssl/err.h>
#include <openssl/ess.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Velna {

namespace {

using EssSigningCertV2Ptr = OpenSslPtr<ESS_SIGNING_CERT_V2, ESS_SIGNING_CERT_V2_free>;

// Points into the __FILE__ literal itself, so there is nothing to free.
const char* SourceName() {
    const char* slash = std::strrchr(__FILE__, '/');
    return slash ? slash + 1 : __FILE__;
}

// The library's queued errors go to the log, never to the caller's terminal.
void LogOpenSslErrors() {
    // Printing also empties OpenSSL's error queue, so the same errors are not logged again later.
    ERR_print_errors_cb(
        [](const char* text, size_t length, void*) {
            // The text is printed by length, and "%.*s" takes that length as an int. Returning 1
            // asks OpenSSL to go on to the next queued error.
            MWLOG(LEV_ERROR, MOD_APPLAYER, "OpenSSL: %.*s", static_cast<int>(length), text);
            return 1;
        },
        nullptr);
}

// A refused argument: one line in the log.
void ReportArgument(const char* function, int line, const char* message) {
    MWLOG(LEV_ERROR, MOD_APPLAYER, "%s, %s(), %d - %s", SourceName(), function, line, message);
}

// d2i_X509 decodes one certificate and stops at its end, so padding behind it does no harm. Empty
// or undecodable input gives null, and the error queue is cleared so that a later LogOpenSslErrors
// does not report this expected miss.
X509Ptr ParseDer(const CByteArray& der) {
    const unsigned char* data = der.GetBytes();
    X509Ptr certificate(der.Size() > 0 ? d2i_X509(nullptr, &data, static_cast<long>(der.Size())) : nullptr);
    if (!certificate)
        ERR_clear_error();
    return certificate;
}

CByteArray DerOf(X509* certificate) {
    // A null pointer makes i2d_X509 allocate the buffer itself, hence the OPENSSL_free below.
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0)
        return CByteArray();
    CByteArray bytes(der, static_cast<unsigned long>(length));
    OPENSSL_free(der);
    return bytes;
}

// The subject's common name, to name a certificate in the log.
std::string LabelOf(X509* certificate) {
    char name[256] = {0};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name) < 0)
        return "(no common name)";
    return name;
}

// X509_check_issued compares names and key identifiers, then X509_verify checks the signature with
// the issuer's key, so a CA of the same name but with another key is turned down. Passing one
// certificate as both arguments tests whether it is self-signed. A mismatch is a normal answer, so
// its errors are cleared.
bool IsIssuerOf(X509* issuer, X509* certificate) {
    EVP_PKEY* key = X509_get0_pubkey(issuer);
    const bool issued =
        X509_check_issued(issuer, certificate) == X509_V_OK && key != nullptr && X509_verify(certificate, key) == 1;
    ERR_clear_error();
    return issued;
}

// A certificate that fails is logged and left out, and the signature goes on without it.
// PKCS7_add_certificate takes its own reference, so the local X509Ptr can release its one at the
// end.
void AddCertificate(PKCS7* p7, const CByteArray& der) {
    X509Ptr certificate = ParseDer(der);
    if (!certificate || PKCS7_add_certificate(p7, certificate.get()) != 1)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to add certificate from ByteArray");
}

CByteArray Sha256(const unsigned char* data, size_t length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(data, length, digest, &digestLength, EVP_sha256(), nullptr) != 1)
        return CByteArray();
    return CByteArray(digest, digestLength);
}

// Inside the signer info the attributes carry an implicit [0] tag, but the signature is computed
// over them as a plain SET OF. The PKCS7_ATTR_SIGN template gives that form, with the elements in
// DER order. A verifier rebuilds the same bytes, so any other encoding would yield a signature
// that does not verify.
CByteArray SignedAttributesHash(PKCS7_SIGNER_INFO* signerInfo) {
    unsigned char* der = nullptr;
    const int length =
        ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(signerInfo->auth_attr), &der, ASN1_ITEM_rptr(PKCS7_ATTR_SIGN));
    if (length <= 0)
        return CByteArray();
    CByteArray hash = Sha256(der, static_cast<size_t>(length));
    OPENSSL_free(der);
    return hash;
}

// Builds the signed data up to its signed attributes; null on failure, with the reason on
// standard error or in the log.
PKCS7_SIGNER_INFO* PrepareSignedData(const unsigned char* data, unsigned long length, X509* signer,
                                     const std::vector<CByteArray>& chain, bool cardChain, PKCS7* p7) {
    // The type comes first: the content, signer and certificate calls below all act on the
    // signed-data part that it creates.
    if (PKCS7_set_type(p7, NID_pkcs7_signed) != 1 || PKCS7_content_new(p7, NID_pkcs7_data) != 1) {
        ReportArgument("Velna::computeHash_pkcs7", __LINE__, "PKCS7_content_new failed");
        return nullptr;
    }
    // The public key is enough here, since it just settles the algorithm identifiers; the
    // signature value follows in getSignedData_pkcs7. The returned signer info belongs to p7 and
    // must not be freed on its own.
    PKCS7_SIGNER_INFO* signerInfo = PKCS7_add_signature(p7, signer, X509_get0_pubkey(signer), EVP_sha256());
    if (signerInfo == nullptr) {
        ReportArgument("Velna::computeHash_pkcs7", __LINE__, "Null signer_info");
        return nullptr;
    }
    if (PKCS7_add_certificate(p7, signer) != 1)
        return nullptr;
    for (const CByteArray& der : chain) {
        // cardChain changes the logging and nothing else: the certificate is decoded here for its
        // label, and AddCertificate decodes it again.
        if (cardChain) {
            X509Ptr issuer = ParseDer(der);
            MWLOG(LEV_DEBUG, MOD_APPLAYER, "signPKCS7: addCardCertificateChain: Loading cert: %s",
                  issuer ? LabelOf(issuer.get()).c_str() : "(not a certificate)");
        }
        AddCertificate(p7, der);
    }

    // The content does not pass through the PKCS7 object, so its digest is computed here and added
    // by hand as the message digest attribute. A null type for the content type attribute stands
    // for id-data.
    const CByteArray contentDigest = Sha256(data, length);
    if (PKCS7_set_detached(p7, 1) != 1 || contentDigest.Size() == 0 ||
        PKCS7_add_attrib_content_type(signerInfo, nullptr) != 1 ||
        PKCS7_add1_attrib_digest(signerInfo, contentDigest.GetBytes(), static_cast<int>(contentDigest.Size())) != 1)
        return nullptr;
    // This has to come before SignedAttributesHash runs, because an attribute added later would
    // not be covered by the signature.
    ESS_SIGNING_CERT_V2_add(signerInfo, signer);
    return signerInfo;
}

// Two digits per byte, high half first: 0xA7 becomes "a7", and 3 bytes take 7 characters with the
// closing zero. The memory comes from malloc because the text ends up with the caller of
// getSignedData_pkcs7, who frees it with free.
char* LowerHex(const unsigned char* data, size_t length) {
    static const char DIGITS[] = "0123456789abcdef";
    char* text = static_cast<char*>(std::malloc(2 * length + 1));
    if (text == nullptr)
        return nullptr;
    for (size_t i = 0; i < length; ++i) {
        text[2 * i] = DIGITS[data[i] >> 4];
        text[2 * i + 1] = DIGITS[data[i] & 0x0F];
    }
    text[2 * length] = '\0';
    return text;
}

// Adds the time-stamp of the signature value; false when there is none to add.
bool AddTimestamp(PKCS7_SIGNER_INFO* signerInfo, const unsigned char* signature, unsigned int length,
                  const TimestampLimits& limits) {
    // The time-stamp covers the hash of the signature value, not of the document, so the signature
    // must already be final.
    unsigned char digest[TIMESTAMP_DIGEST_LENGTH];
    if (sha256Digest(signature, length, digest) != TIMESTAMP_DIGEST_LENGTH)
        return false;
    // The response is checked against the request that led to it; an empty token means there is no
    // time-stamp to add.
    const TimestampExchange exchange = timestamp_data(digest, limits);
    const CByteArray token = checkTimestampResponse(exchange.request, exchange.response);
    if (token.Size() == 0)
        return false;

    // The attribute owns the value once it is added; OpenSSL fails to add only when memory runs out.
    ASN1_STRING* value = ASN1_STRING_type_new(V_ASN1_SEQUENCE);
    // For V_ASN1_SEQUENCE the string holds the token's complete DER, tag and length included, and
    // is written out as it stands. Setting value to null after a failure lets the next test handle
    // both errors in one place.
    if (value != nullptr && ASN1_STRING_set(value, token.GetBytes(), static_cast<int>(token.Size())) != 1) {
        ASN1_STRING_free(value);
        value = nullptr;
    }
    // PKCS7_add_attribute adds to the unsigned attributes, so the hash that was already signed
    // does not change.
    if (value == nullptr ||
        PKCS7_add_attribute(signerInfo, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE, value) != 1) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "getSignedData_pkcs7: the time-stamp token could not be added");
        return false;
    }
    return true;
}

}  // namespace

unsigned int sha256Digest(const unsigned char* data, unsigned int length, unsigned char* out) {
    // Null data is accepted with a length of 0, which gives the digest of no bytes.
    if (out == nullptr || (data == nullptr && length > 0))
        return 0;
    unsigned int digestLength = 0;
    if (EVP_Digest(data, length, out, &digestLength, EVP_sha256(), nullptr) != 1)
        return 0;
    return digestLength;
}

std::vector<CByteArray> certificateChainOf(const CByteArray& certificate, const std::vector<CByteArray>& candidates) {
    std::vector<CByteArray> chain;
    X509Ptr current = ParseDer(certificate);
    if (!current)
        return chain;
    std::vector<X509Ptr> pool;
    // Candidates that do not decode are left out, so an index into pool need not match the index
    // in candidates.
    for (const CByteArray& der : candidates) {
        X509Ptr candidate = ParseDer(der);
        if (candidate)
            pool.push_back(std::move(candidate));
    }
    // Each certificate of the pool is used once at most, so that CAs that certify each other end
    // the walk.
    std::vector<bool> used(pool.size(), false);
    // The walk ends at a self-signed certificate, so a self-signed start gives an empty chain.
    // With candidates {root, sub} and a certificate issued by sub, the first round finds index 1
    // and the second index 0; the chain is {sub, root}, and root then ends the loop.
    while (!IsIssuerOf(current.get(), current.get())) {
        // pool.size() stands for "not found"; the inner loop stops at the first match.
        size_t found = pool.size();
        for (size_t i = 0; i < pool.size() && found == pool.size(); ++i)
            if (!used[i] && IsIssuerOf(pool[i].get(), current.get()))
                found = i;
        if (found == pool.size()) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "addCardCertificateChain() Couldn't find issuer for cert: %s",
                  LabelOf(current.get()).c_str());
            // The issuers found so far are still returned, so a caller can get an incomplete
            // chain.
            break;
        }
        used[found] = true;
        X509* issuer = pool[found].get();
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "signPKCS7: addCardCertificateChain: Loading cert: %s", LabelOf(issuer).c_str());
        chain.push_back(DerOf(issuer));
        // The pool and current each own the certificate from here on. Without the extra reference
        // it would be released twice.
        X509_up_ref(issuer);
        current.reset(issuer);
    }
    return chain;
}

CByteArray computeHash_pkcs7(const unsigned char* data, unsigned long length, CByteArray certificate,
                             std::vector<CByteArray>& caCertificates, PKCS7* p7, PKCS7_SIGNER_INFO** signerInfo,
                             bool cardSignature) {
    if (data == nullptr) {
        ReportArgument("Velna::computeHash_pkcs7", __LINE__, "Null data");
        return CByteArray();
    }
    if (length == 0) {
        ReportArgument("Velna::computeHash_pkcs7", __LINE__, "Invalid dataLen");
        return CByteArray();
    }
    if (p7 == nullptr) {
        ReportArgument("Velna::computeHash_pkcs7", __LINE__, "Null p7");
        return CByteArray();
    }
    X509Ptr signer = ParseDer(certificate);
    if (!signer) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "computeHash_pkcs7() - Error decoding certificate data!");
        return CByteArray();
    }

    // p7 may be partly filled when this fails, so another attempt needs a fresh PKCS7.
    PKCS7_SIGNER_INFO* prepared = PrepareSignedData(data, length, signer.get(), caCertificates, cardSignature, p7);
    const CByteArray hash = prepared ? SignedAttributesHash(prepared) : CByteArray();
    if (hash.Size() == 0) {
        LogOpenSslErrors();
        return CByteArray();
    }
    // Written on success alone. The pointer is good for as long as p7 exists.
    if (signerInfo != nullptr)
        *signerInfo = prepared;
    return hash;
}

int getSignedData_pkcs7(unsigned char* signature, unsigned int length, PKCS7_SIGNER_INFO* signerInfo, bool timestamp,
                        PKCS7* p7, char** hexOut) {
    return getSignedData_pkcs7(signature, length, signerInfo, timestamp, p7, hexOut, TimestampLimits());
}

int getSignedData_pkcs7(unsigned char* signature, unsigned int length, PKCS7_SIGNER_INFO* signerInfo, bool timestamp,
                        PKCS7* p7, char** hexOut, const TimestampLimits& limits) {
    // These checks all come before p7 is touched, so a refused call leaves it as it was.
    if (signature == nullptr) {
        ReportArgument("Velna::getSignedData_pkcs7", __LINE__, "Null signature");
        return 2;
    }
    if (length == 0) {
        ReportArgument("Velna::getSignedData_pkcs7", __LINE__, "Zero signatureLen");
        return 2;
    }
    if (signerInfo == nullptr) {
        ReportArgument("Velna::getSignedData_pkcs7", __LINE__, "Null signer_info");
        return 2;
    }
    if (p7 == nullptr) {
        ReportArgument("Velna::getSignedData_pkcs7", __LINE__, "Null p7");
        return 2;
    }
    if (hexOut == nullptr) {
        ReportArgument("Velna::getSignedData_pkcs7", __LINE__, "Null hexOut");
        return 2;
    }
    // ASN1_STRING_set copies the bytes, so the caller keeps its own buffer.
    if (ASN1_STRING_set(signerInfo->enc_digest, signature, static_cast<int>(length)) != 1) {
        LogOpenSslErrors();
        return 2;
    }

    // The time-stamp must be in place before p7 is encoded below. If it was asked for and fails,
    // the result becomes 1 and the work continues; if it was not asked for, the result is 0.
    const int result = timestamp && !AddTimestamp(signerInfo, signature, length, limits) ? 1 : 0;

    unsigned char* der = nullptr;
    const int derLength = i2d_PKCS7(p7, &der);
    if (derLength <= 0) {
        LogOpenSslErrors();
        return 2;
    }
    char* text = LowerHex(der, static_cast<size_t>(derLength));
    OPENSSL_free(der);
    if (text == nullptr)
        return 2;
    *hexOut = text;
    return result;
}

}  // namespace Velna

// A null argument takes the same path as a failed build: logged, with nothing added. The last
// argument of OSSL_ESS_signing_cert_v2_new_init asks for the issuer and serial number as well as
// the hash.
void ESS_SIGNING_CERT_V2_add(PKCS7_SIGNER_INFO* signerInfo, X509* certificate) {
    using namespace Velna;
    // SHA-256 is the default hash of an ESSCertIDv2: OpenSSL leaves its hashAlgorithm out.
    EssSigningCertV2Ptr signingCertificate(
        signerInfo && certificate ? OSSL_ESS_signing_cert_v2_new_init(EVP_sha256(), certificate, nullptr, 1) : nullptr);
    if (!signingCertificate) {
        ERR_clear_error();
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to build ESS_SIGNING_CERT_V2 object!");
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to add SigningCertificateV2 attribute.");
        return;
    }
    unsigned char* der = nullptr;
    const int length = i2d_ESS_SIGNING_CERT_V2(signingCertificate.get(), &der);
    // Once added, the string belongs to the attribute. If it could not be filled it is freed here,
    // and freeing null is harmless.
    ASN1_STRING* value = length > 0 ? ASN1_STRING_type_new(V_ASN1_SEQUENCE) : nullptr;
    int added = 0;
    if (value != nullptr && ASN1_STRING_set(value, der, length) == 1)
        added = PKCS7_add_signed_attribute(signerInfo, NID_id_smime_aa_signingCertificateV2, V_ASN1_SEQUENCE, value);
    else
        ASN1_STRING_free(value);
    OPENSSL_free(der);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "ESS_SIGNING_CERT_V2_add() returned %d", added);
    if (added == 0) {
        // The caller carries on after this failure, so its errors must not turn up in a later
        // LogOpenSslErrors.
        ERR_clear_error();
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to add SigningCertificateV2 attribute.");
    }
}
