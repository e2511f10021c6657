/*
 * Builds an X.509 certificate in memory and signs it with a fresh RSA key that is not handed to
 * the caller. The signature comes last because it covers the name, validity, key and extensions
 * set before it.
 */
#include "TestCertificates.h"

#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace JurnTest {

Velna::X509Ptr MakeSelfSignedCertificate(const std::string& commonName,
                                         const std::vector<std::pair<int, std::string>>& extensions) {
    Velna::EvpPkeyPtr key(EVP_RSA_gen(2048));
    Velna::X509Ptr certificate(X509_new());
    if (!key || !certificate)
        throw std::runtime_error("out of memory");
    // The version field counts from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, nid, value.c_str());
        if (extension == nullptr)
            throw std::runtime_error("bad extension " + value);
        // The certificate takes a copy, so the extension is freed here; -1 appends it, which keeps
        // the caller's order.
        X509_add_ext(certificate.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
        throw std::runtime_error("X509_sign failed");
    return certificate;
}

}  // namespace JurnTest
