/*
 * Makes or loads an RSA key with its certificate through OpenSSL, signs bytes with them as CMS,
 * and writes them out for other tools. A signer comes either from instance(), which generates the
 * pair on first use, or from fromPem(), which reads files such as writePem() leaves. Both ways end
 * in one Keys object that the signer owns until its destructor; signing and writing only read it.
 * OpenSSL failures are raised as exceptions, except in fromPem(), which returns null.
 */
#include "pdfsign/tests/support/SoftwareSigner.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace Velna::pdftest {

namespace {
// Turns a C free function into a type without state for unique_ptr. The function must return void,
// which is why BIO_free_all is used for a BIO and not BIO_free, which returns an int.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
}  // namespace

// Defined here so that the header needs no OpenSSL types. The struct frees nothing itself: whoever
// holds it must free both pointers.
struct SoftwareSigner::Keys {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

const SoftwareSigner& SoftwareSigner::instance() {
    // Built on the first call; the language makes this initialization run once even when threads
    // race for it.
    static const SoftwareSigner signer;
    return signer;
}

SoftwareSigner::SoftwareSigner() : m_keys(new Keys) {
    // The function takes variable arguments and reads the RSA size as a size_t, so a plain int
    // literal would have the wrong type.
    m_keys->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
    m_keys->cert = X509_new();
    if (!m_keys->key || !m_keys->cert) {
        throw std::runtime_error("key generation failed");
    }
    X509* cert = m_keys->cert;
    // X.509 counts versions from zero, so 2 means version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 4178);
    // Valid from one hour ago, which tolerates a validator's clock running slightly behind, until
    // 365 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    // This name belongs to the certificate, so the entries added to it change the certificate
    // directly and it must not be freed.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Test Signer"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "serialNumber", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("BI123456"),
                               -1, -1, 0);
    // Issuer equal to subject makes the certificate self-signed. Name, key and dates must be set
    // before X509_sign, because the signature covers them.
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, m_keys->key);
    if (X509_sign(cert, m_keys->key, EVP_sha256()) <= 0) {
        throw std::runtime_error("certificate signing failed");
    }
}

SoftwareSigner::~SoftwareSigner() {
    X509_free(m_keys->cert);
    EVP_PKEY_free(m_keys->key);
    delete m_keys;
}

std::string SoftwareSigner::signHex(const unsigned char* data, size_t length) const {
    // The BIO reads the caller's bytes in place, and its length is an int, so the data must fit
    // one.
    BioPtr in(BIO_new_mem_buf(data, static_cast<int>(length)));
    // CMS_DETACHED leaves the content out of the result. CMS_BINARY stops OpenSSL from turning
    // line ends into CR LF, which would change the digest of PDF bytes.
    CmsPtr cms(CMS_sign(m_keys->cert, m_keys->key, nullptr, in.get(), CMS_DETACHED | CMS_BINARY));
    if (!cms) {
        throw std::runtime_error("CMS_sign failed");
    }
    // A null pointer makes the encoder allocate the buffer, which is released with OPENSSL_free
    // below.
    unsigned char* der = nullptr;
    const int derLength = i2d_CMS_ContentInfo(cms.get(), &der);
    if (derLength <= 0) {
        throw std::runtime_error("CMS encoding failed");
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < derLength; ++i) {
        // High half first: the byte 0x3A becomes "3" and then "a".
        hex += digits[der[i] >> 4];
        hex += digits[der[i] & 0x0F];
    }
    OPENSSL_free(der);
    return hex;
}

void SoftwareSigner::writePem(const std::string& keyPath, const std::string& certPath) const {
    BioPtr key(BIO_new_file(keyPath.c_str(), "w"));
    BioPtr cert(BIO_new_file(certPath.c_str(), "w"));
    if (!key || !cert || !PEM_write_bio_PrivateKey(key.get(), m_keys->key, nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(cert.get(), m_keys->cert)) {
        throw std::runtime_error("cannot write PEM files");
    }
}

void SoftwareSigner::writePkcs12(const std::string& path, const std::string& friendlyName) const {
    // The empty password matches what the header promises to NSS; the zeros leave algorithms and
    // iteration counts to OpenSSL's defaults.
    std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>> p12(
        PKCS12_create("", friendlyName.c_str(), m_keys->key, m_keys->cert, nullptr, 0, 0, 0, 0, 0));
    BioPtr out(BIO_new_file(path.c_str(), "wb"));
    if (!p12 || !out || i2d_PKCS12_bio(out.get(), p12.get()) != 1) {
        throw std::runtime_error("cannot write PKCS#12 file");
    }
}

std::unique_ptr<SoftwareSigner> SoftwareSigner::fromPem(const std::string& keyPath, const std::string& certPath) {
    BioPtr keyIn(BIO_new_file(keyPath.c_str(), "r"));
    BioPtr certIn(BIO_new_file(certPath.c_str(), "r"));
    if (!keyIn || !certIn) {
        return nullptr;
    }
    auto keys = std::make_unique<Keys>();
    keys->key = PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr);
    keys->cert = PEM_read_bio_X509(certIn.get(), nullptr, nullptr, nullptr);
    // One of the two may have been read, so both are freed; the free functions accept null.
    if (!keys->key || !keys->cert) {
        X509_free(keys->cert);
        EVP_PKEY_free(keys->key);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. release() hands the keys to the
    // signer, whose destructor frees them.
    return std::unique_ptr<SoftwareSigner>(new SoftwareSigner(keys.release()));
}

}  // namespace Velna::pdftest
