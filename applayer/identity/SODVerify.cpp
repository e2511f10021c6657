/*
 * Checks the PKCS#7 signature of the security object against a certificate store built for that
 * one call, and returns the signed content. While OpenSSL verifies, a callback notes the chain
 * error in a thread-local variable, which afterwards decides between the two error codes. Failures
 * leave through failVerification(), which logs, empties OpenSSL's error queue and throws. The
 * OpenSSL objects sit in smart pointers, so they are released on that path too.
 */
#include "applayer/identity/SODVerify.h"

#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>

namespace Velna {

namespace {

// The tag and length in front of the SignedData.
const unsigned long kSodHeaderSize = 4;

struct Pkcs7Free {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct X509StoreFree {
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
};
struct BioFree {
    void operator()(BIO* p) const { BIO_free_all(p); }
};

// The certificate check's last complaint in this thread, so that a failed verification can tell a
// signer that no known CA issued (the certificates folder lacks its CA) from a bad signature.
thread_local int lastChainError = X509_V_OK;

// OpenSSL also calls this for certificates that pass; those calls must not overwrite an error
// noted earlier. Handing back ok unchanged leaves the verdict to OpenSSL, whereas returning 1
// would accept a failed chain.
int recordChainError(int ok, X509_STORE_CTX* context) {
    if (!ok)
        lastChainError = X509_STORE_CTX_get_error(context);
    return ok;
}

// These codes all mean that the chain did not reach a CA in the store. Other chain errors, an
// expired certificate for example, fall to the default and are reported as a failed verification.
bool isUnknownIssuer(int chainError) {
    switch (chainError) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return true;
    default:
        return false;
    }
}

// With a null or empty reason the text comes from the oldest entry in OpenSSL's error queue, so it
// has to be fetched before the queue is cleared.
[[noreturn]] void failVerification(const char* reason, tErrorCode code = VELNA_SOD_ERR_VERIFY_SOD_SIGN) {
    std::string text = reason ? reason : "";
    if (text.empty()) {
        const unsigned long error = ERR_get_error();
        char buffer[256] = "no error queued";
        if (error != 0)
            ERR_error_string_n(error, buffer, sizeof(buffer));
        text = buffer;
    }
    ERR_clear_error();
    MWLOG(LEV_ERROR, MOD_APPLAYER, "EidFile_Sod:: Error validating SOD signature. OpenSSL error: %s", text.c_str());
    throw CMWException(code, __FILE__, __LINE__);
}

std::string commonName(X509* cert) {
    X509_NAME* subject = X509_get_subject_name(cert);
    // Starting at -1 searches from the first entry, so a subject with several common names yields
    // the first one.
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return std::string();
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0)
        return std::string();
    std::string name(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    // ASN1_STRING_to_UTF8 allocates the buffer and leaves it to the caller; on its negative return
    // there is nothing to free.
    OPENSSL_free(utf8);
    return name;
}

std::unique_ptr<X509_STORE, X509StoreFree> makeStore(const std::vector<CByteArray>& caCertificates) {
    std::unique_ptr<X509_STORE, X509StoreFree> store(X509_STORE_new());
    if (!store)
        failVerification(nullptr);
    X509_STORE_set_verify_cb(store.get(), recordChainError);
    for (size_t i = 0; i < caCertificates.size(); ++i) {
        // d2i_X509 moves the pointer it is given past the certificate, so it gets a local copy.
        const unsigned char* der = caCertificates[i].GetBytes();
        std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &der, static_cast<long>(caCertificates[i].Size())));
        if (!cert) {
            ERR_clear_error();
            MWLOG(LEV_WARNING, MOD_APPLAYER, "SOD CA certificate %d does not decode; left out", static_cast<int>(i));
            continue;
        }
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "%d. Adding certificate Subject CN: %s", static_cast<int>(i),
              commonName(cert.get()).c_str());
        // The store takes its own reference.
        if (X509_STORE_add_cert(store.get(), cert.get()) != 1)
            ERR_clear_error();
    }
    return store;
}

}  // namespace

CByteArray verifySodSignature(const CByteArray& sodFile, const std::vector<CByteArray>& caCertificates) {
    // Entries left by earlier OpenSSL calls in this thread would otherwise be reported as the
    // reason for a failure here.
    ERR_clear_error();
    // Exactly four bytes is also too short, as no SignedData would follow. The check also keeps
    // the unsigned subtraction below from wrapping.
    if (sodFile.Size() <= kSodHeaderSize)
        failVerification("security object file too short");

    const unsigned char* der = sodFile.GetBytes() + kSodHeaderSize;
    std::unique_ptr<PKCS7, Pkcs7Free> signedData(
        d2i_PKCS7(nullptr, &der, static_cast<long>(sodFile.Size() - kSodHeaderSize)));
    if (!signedData)
        failVerification(nullptr);

    const std::unique_ptr<X509_STORE, X509StoreFree> store = makeStore(caCertificates);
    std::unique_ptr<BIO, BioFree> content(BIO_new(BIO_s_mem()));
    if (!content)
        failVerification(nullptr);
    // The variable outlives the call, so an unknown issuer from an earlier file would otherwise be
    // blamed for this one's bad signature.
    lastChainError = X509_V_OK;
    // The null arguments mean that the signer's certificate and the content are both taken from
    // the SignedData itself. With flags 0 the chain and the signature are both checked.
    if (PKCS7_verify(signedData.get(), nullptr, store.get(), nullptr, content.get(), 0) != 1) {
        if (isUnknownIssuer(lastChainError))
            failVerification(X509_verify_cert_error_string(lastChainError), VELNA_SOD_ERR_SIGNER_NO_ISSUER);
        failVerification(nullptr);
    }

    // This will point into the BIO's own buffer, which goes when content leaves scope, so the
    // result has to be built before that.
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(content.get(), &bytes);
    return CByteArray(reinterpret_cast<const unsigned char*>(bytes),
                      length > 0 ? static_cast<unsigned long>(length) : 0);
}

}  // namespace Velna
