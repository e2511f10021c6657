/*
 * Wraps OpenSSL's EVP and X.509 calls for hashing data, taking the key out of a certificate and
 * checking RSA signatures with it. A failed digest or an unparsable certificate throws, while a
 * signature that does not check gives false or an empty array.
 */
#include "SignatureCheck.h"

#include <openssl/rsa.h>

#include <stdexcept>
#include <string>

namespace quarn_test {

using Velna::CByteArray;

CByteArray Digest(const char* name, const CByteArray& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const EVP_MD* type = EVP_get_digestbyname(name);
    if (type == nullptr || EVP_Digest(data.GetBytes(), data.Size(), md, &len, type, nullptr) != 1)
        throw std::runtime_error(std::string("no digest ") + name);
    return CByteArray(md, len);
}

PkeyPtr PublicKeyOf(const CByteArray& certFile) {
    const unsigned char* p = certFile.GetBytes();
    // Parsing stops at the length in the DER header, so zero padding after the certificate is
    // ignored.
    X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(certFile.Size())));
    if (!cert)
        throw std::runtime_error("not a certificate");
    // The returned key holds its own reference and outlives cert.
    return PkeyPtr(X509_get_pubkey(cert.get()));
}

bool Verifies(EVP_PKEY* key, const char* digest, const CByteArray& message, const CByteArray& signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Only 1 means success; OpenSSL may also return negative values.
    return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_get_digestbyname(digest), nullptr, key) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.GetBytes(), signature.Size(), message.GetBytes(), message.Size()) == 1;
}

CByteArray Recover(EVP_PKEY* key, const CByteArray& signature) {
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key, nullptr));
    unsigned char out[1024];
    size_t len = sizeof(out);
    // With no digest set, the whole unpadded block comes back: for SHA-256, a 19-byte DigestInfo
    // prefix plus 32 hash bytes, 51 in all.
    if (EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_verify_recover(ctx.get(), out, &len, signature.GetBytes(), signature.Size()) != 1)
        return CByteArray();
    return CByteArray(out, static_cast<unsigned long>(len));
}

}  // namespace quarn_test
