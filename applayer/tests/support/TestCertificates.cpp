#include "TestCertificates.h"

#include <openssl/rsa.h>

#include <stdexcept>

namespace JurnTest {

Velna::X509Ptr MakeSelfSignedCertificate(const std::string& commonName) {
    Velna::EvpPkeyPtr key(EVP_RSA_gen(2048));
    Velna::X509Ptr certificate(X509_new());
    if (!key || !certificate)
        throw std::runtime_error("out of memory");
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
        throw std::runtime_error("X509_sign failed");
    return certificate;
}

}  // namespace JurnTest
