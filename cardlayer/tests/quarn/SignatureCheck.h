// Checking card signatures with OpenSSL: digests, the public key of a certificate file as the card
// holds it, and RSASSA-PKCS1-v1_5 verification.
#ifndef JURN_CARDLAYER_TESTS_QUARN_SIGNATURECHECK_H
#define JURN_CARDLAYER_TESTS_QUARN_SIGNATURECHECK_H

#include "common/ByteArray.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace quarn_test {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// The digest of that OpenSSL name ("SHA256", ...); throws for an unknown name.
Velna::CByteArray Digest(const char* name, const Velna::CByteArray& data);
// The public key of a certificate file as the card holds it (DER, perhaps zero-padded).
PkeyPtr PublicKeyOf(const Velna::CByteArray& certFile);
// RSASSA-PKCS1-v1_5 over the message with that digest.
bool Verifies(EVP_PKEY* key, const char* digest, const Velna::CByteArray& message, const Velna::CByteArray& signature);
// The block that a PKCS#1 v1.5 signature carries; empty when it does not verify.
Velna::CByteArray Recover(EVP_PKEY* key, const Velna::CByteArray& signature);

}  // namespace quarn_test

#endif
