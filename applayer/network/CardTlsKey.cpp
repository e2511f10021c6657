// OpenSSL 3.0 offers two ways to make a key whose private operation happens elsewhere: a provider of
// its own (key management and signature dispatch tables) or an RSA_METHOD. The method is the small
// one, but its calls are deprecated since 3.0, so they stay in this file alone.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "applayer/network/CardTlsKey.h"

#include <openssl/core_names.h>
#include <openssl/rsa.h>

#include <cstring>
#include <mutex>

namespace Velna {

namespace {

using RsaPtr = OpenSslPtr<RSA, RSA_free>;
using BignumPtr = OpenSslPtr<BIGNUM, BN_free>;

int SignWithSigner(int type, const unsigned char* digest, unsigned int digestLength, unsigned char* signature,
                   unsigned int* signatureLength, const RSA* rsa) {
    const TlsDigestSigner* signer = static_cast<const TlsDigestSigner*>(RSA_get_app_data(rsa));
    if (signer == nullptr || digest == nullptr || signature == nullptr || signatureLength == nullptr)
        return 0;
    CByteArray result;
    try {
        result = (*signer)(type, CByteArray(digest, digestLength));
    } catch (...) {
        // Nothing may pass through OpenSSL's C frames; the signer records its own errors.
        return 0;
    }
    const int room = RSA_size(rsa);
    if (result.Size() == 0 || room <= 0 || result.Size() > static_cast<unsigned long>(room))
        return 0;
    std::memcpy(signature, result.GetBytes(), result.Size());
    *signatureLength = static_cast<unsigned int>(result.Size());
    return 1;
}

// OpenSSL's own RSA method with the signature replaced, made once and kept for the process: every
// key of this kind shares it, and no other key (nor the process default) is touched.
const RSA_METHOD* CardSigningMethod() {
    static RSA_METHOD* method = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        RSA_METHOD* copy = RSA_meth_dup(RSA_PKCS1_OpenSSL());
        if (copy == nullptr)
            return;
        if (RSA_meth_set1_name(copy, "jurn card signature") != 1 || RSA_meth_set_sign(copy, SignWithSigner) != 1) {
            RSA_meth_free(copy);
            return;
        }
        method = copy;
    });
    return method;
}

}  // namespace

EvpPkeyPtr makeCardTlsKey(X509* certificate, const TlsDigestSigner* signer) {
    const RSA_METHOD* method = CardSigningMethod();
    EVP_PKEY* publicKey = certificate != nullptr ? X509_get0_pubkey(certificate) : nullptr;
    if (method == nullptr || signer == nullptr || publicKey == nullptr || !EVP_PKEY_is_a(publicKey, "RSA"))
        return nullptr;
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    const bool haveKey = EVP_PKEY_get_bn_param(publicKey, OSSL_PKEY_PARAM_RSA_N, &n) == 1 &&
                         EVP_PKEY_get_bn_param(publicKey, OSSL_PKEY_PARAM_RSA_E, &e) == 1;
    BignumPtr modulus(n);
    BignumPtr exponent(e);
    if (!haveKey)
        return nullptr;

    RsaPtr rsa(RSA_new());
    if (!rsa || RSA_set_method(rsa.get(), method) != 1 ||
        RSA_set0_key(rsa.get(), modulus.get(), exponent.get(), nullptr) != 1)
        return nullptr;
    modulus.release();  // owned by the RSA key now
    exponent.release();
    RSA_set_app_data(rsa.get(), const_cast<TlsDigestSigner*>(signer));

    EvpPkeyPtr key(EVP_PKEY_new());
    if (!key || EVP_PKEY_assign_RSA(key.get(), rsa.get()) != 1)
        return nullptr;
    rsa.release();
    return key;
}

}  // namespace Velna
