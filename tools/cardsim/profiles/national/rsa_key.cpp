/*
 * Holds an RSA private key in OpenSSL and applies it in two ways, with type-1 padding added by
 * OpenSSL or to a block that already fills the modulus. Neither way hashes anything, so a caller
 * that signs a hash puts the bytes of digestInfoPrefix() before it first.
 */
#include "profiles/national/rsa_key.h"

#include <stdexcept>

#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace cardsim {

namespace {
struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
}  // namespace

RsaKey::RsaKey(const Bytes& pkcs8) {
    // d2i_AutoPrivateKey moves the pointer it is given past what it read, hence the local copy.
    const unsigned char* p = pkcs8.data();
    key_.reset(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(pkcs8.size())));
    if (!key_ || EVP_PKEY_get_base_id(key_.get()) != EVP_PKEY_RSA)
        throw std::invalid_argument("the key is no RSA private key in PKCS#8 DER");
}

std::size_t RsaKey::modulusBytes() const { return static_cast<std::size_t>(EVP_PKEY_get_size(key_.get())); }

Bytes RsaKey::sign(const Bytes& input) const {
    if (input.size() + 11 > modulusBytes())
        throw std::invalid_argument("input too long for the key");
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr));
    // No digest is set: the input is padded and signed as it is.
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        throw std::runtime_error("cannot set up the RSA signature");
    // The length goes in as the room in the buffer and comes back as the bytes written, which the
    // resize below then follows.
    std::size_t length = modulusBytes();
    Bytes signature(length);
    if (EVP_PKEY_sign(ctx.get(), signature.data(), &length, input.data(), input.size()) <= 0)
        throw std::runtime_error("the RSA signature failed");
    signature.resize(length);
    return signature;
}

Bytes RsaKey::signRaw(const Bytes& block) const {
    if (block.size() != modulusBytes())
        throw std::invalid_argument("a raw RSA block has the modulus' size");
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) <= 0)
        throw std::runtime_error("cannot set up the RSA operation");
    std::size_t length = modulusBytes();
    Bytes out(length);
    // Even a block of the right size fails when its number is not below the modulus, so this
    // counts as a bad argument.
    if (EVP_PKEY_sign(ctx.get(), out.data(), &length, block.data(), block.size()) <= 0)
        throw std::invalid_argument("the raw RSA operation failed");
    out.resize(length);
    return out;
}

// The last byte of each prefix is the hash length and the second counts all that follows it: for
// 32 bytes, 17 more prefix bytes + 32 = 49 = 31 hex.
Bytes digestInfoPrefix(std::size_t hashLength) {
    switch (hashLength) {
    case 20:
        return fromHex("3021300906052B0E03021A05000414");
    case 32:
        return fromHex("3031300D060960864801650304020105000420");
    case 48:
        return fromHex("3041300D060960864801650304020205000430");
    case 64:
        return fromHex("3051300D060960864801650304020305000440");
    default:
        return {};
    }
}

}  // namespace cardsim
