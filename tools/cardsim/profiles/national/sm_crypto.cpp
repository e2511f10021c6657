/*
 * Builds the card's cryptographic primitives on OpenSSL's EVP interface. Triple DES in CBC mode
 * and the retail MAC share one cipher helper that runs with OpenSSL's own padding switched off, so
 * messages pass through pad() beforehand and through unpad() after decryption. RSA and
 * Diffie-Hellman keys are assembled from big-endian byte strings by a second helper. A DhKeyPair
 * generates its key on construction and draws publicValue() and secret() from it; sessionKey()
 * hashes a secret with a counter into a 16-byte key. Failures throw, but a refused peer value or
 * RSA block gives an empty result.
 */
#include "profiles/national/sm_crypto.h"

#include <algorithm>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dh.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

namespace cardsim::sm {

namespace {

// Makes a C free function part of the unique_ptr type, so that a throw halfway through a function
// still releases the OpenSSL objects created before it.
template <typename T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Bn = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_clear_free>>;
using ParamBld = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

// An empty iv is passed on as null, which the ECB calls of retailMac() rely on. The input must be
// whole blocks because nothing here fills up a partial one.
Bytes cipher(const EVP_CIPHER* type, const Bytes& key, const Bytes& iv, const Bytes& input, bool encrypt) {
    if (key.size() != 16 || input.size() % 8 != 0)
        throw std::runtime_error("3DES: bad key or input size");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    // One spare block, since EVP_CipherUpdate may write up to almost a block more than its input;
    // the resize below cuts the result to what was really written.
    Bytes out(input.size() + 8);
    int len = 0, fin = 0;
    // Padding goes off after the init has set up the context and before any data. Left on,
    // encryption would append 8 more bytes to input that is already whole blocks.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), type, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), out.data(), &len, input.data(), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + len, &fin) != 1)
        throw std::runtime_error("3DES failed");
    out.resize(static_cast<std::size_t>(len + fin));
    return out;
}

Bn bn(const Bytes& b) {
    Bn n(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr));
    if (!n)
        throw std::runtime_error("BN_bin2bn failed");
    return n;
}

// The selection must match the numbers passed: domain parameters alone, or a public key with what
// belongs to it.
Pkey fromData(const char* type, int selection, std::initializer_list<std::pair<const char*, const Bytes*>> numbers) {
    ParamBld builder(OSSL_PARAM_BLD_new());
    // The builder stores only pointers to the BIGNUMs, so they have to stay alive until
    // OSSL_PARAM_BLD_to_param has copied them.
    std::vector<Bn> kept;
    for (const auto& [name, value] : numbers) {
        kept.push_back(bn(*value));
        if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), name, kept.back().get()) != 1)
            throw std::runtime_error("OSSL_PARAM_BLD failed");
    }
    Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1)
        throw std::runtime_error("EVP_PKEY_fromdata failed");
    return Pkey(key);
}

}  // namespace

// At least one byte is added: 5 bytes become 8 (80 00 00), and 8 bytes become 16. That is what
// lets unpad() find the end without knowing the length.
Bytes pad(const Bytes& data) {
    Bytes out = data;
    out.push_back(0x80);
    while (out.size() % 8 != 0)
        out.push_back(0x00);
    return out;
}

// On false the data stays unchanged. For 11 22 33 80 00 00 00 00 the scan stops at end = 4, finds
// 80 there and cuts to 3 bytes.
bool unpad(Bytes& data) {
    if (data.empty() || data.size() % 8 != 0)
        return false;
    std::size_t end = data.size();
    while (end > 0 && data[end - 1] == 0x00)
        --end;
    // All zeros give end = 0. The last test refuses padding longer than a block: with 80 at index
    // 7 of 16 bytes, 8 zeros follow, which pad() never produces.
    if (end == 0 || data[end - 1] != 0x80 || data.size() - end >= 8)
        return false;
    data.resize(end - 1);
    return true;
}

// EVP_des_ede_cbc takes the 16-byte key as two DES keys and uses the first again for the third
// step.
Bytes encrypt3Des(const Bytes& key, const Bytes& input) {
    return cipher(EVP_des_ede_cbc(), key, Bytes(8, 0), input, true);
}

Bytes decrypt3Des(const Bytes& key, const Bytes& input) {
    return cipher(EVP_des_ede_cbc(), key, Bytes(8, 0), input, false);
}

// The key must have 16 bytes and the message whole blocks: the loop below reads 8 bytes from each
// start. The counter forms the first block, most significant byte first, so equal messages under
// different counters get different MACs.
Bytes retailMac(const Bytes& key, std::uint64_t ssc, const Bytes& paddedMessage) {
    Bytes input(8);
    for (int i = 0; i < 8; ++i)
        input[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ssc >> (56 - 8 * i));
    input.insert(input.end(), paddedMessage.begin(), paddedMessage.end());
    // Single DES under key 1 as DES-EDE with key 1 twice, block by block (ECB), chaining by hand.
    Bytes k1(key.begin(), key.begin() + 8);
    // With both halves equal, the middle decryption cancels the first encryption and one DES
    // encryption remains.
    k1.insert(k1.end(), key.begin(), key.begin() + 8);
    Bytes chain(8, 0);
    for (std::size_t at = 0; at < input.size(); at += 8) {
        Bytes block(8);
        for (std::size_t i = 0; i < 8; ++i)
            block[i] = input[at + i] ^ chain[i];
        chain = cipher(EVP_des_ede_ecb(), k1, {}, block, true);
    }
    // The output transformation: decrypt with key 2, encrypt with key 1.
    Bytes k2(key.begin() + 8, key.end());
    k2.insert(k2.end(), key.begin() + 8, key.end());
    // The inner call decrypts the last chain block with key 2, the outer one encrypts the result
    // with key 1. All 8 bytes are returned, not truncated.
    return cipher(EVP_des_ede_ecb(), k1, {}, cipher(EVP_des_ede_ecb(), k2, {}, chain, false), true);
}

// The parts are hashed one after the other, as if joined; where one ends and the next begins does
// not affect the digest.
Bytes sha1(std::initializer_list<const Bytes*> parts) {
    std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("SHA-1 failed");
    for (const Bytes* part : parts)
        EVP_DigestUpdate(ctx.get(), part->data(), part->size());
    Bytes digest(20);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) != 1 || size != 20)
        throw std::runtime_error("SHA-1 failed");
    return digest;
}

// Counter 1 is appended as 00 00 00 01, and the last 4 of the 20 digest bytes are dropped.
// Different counters thus derive separate keys from one secret.
Bytes sessionKey(const Bytes& secret, std::uint32_t counter) {
    const Bytes c = {static_cast<std::uint8_t>(counter >> 24), static_cast<std::uint8_t>(counter >> 16),
                     static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)};
    Bytes digest = sha1({&secret, &c});
    digest.resize(16);
    return digest;
}

// Verify-recover without padding is the bare public operation, so any padding inside the block
// comes back too and is left to the caller. A block of the wrong length also gives the empty
// result, while numbers that form no key throw.
Bytes rsaPublicRaw(const Bytes& modulus, const Bytes& exponent, const Bytes& block) {
    Pkey key =
        fromData("RSA", EVP_PKEY_PUBLIC_KEY, {{OSSL_PKEY_PARAM_RSA_N, &modulus}, {OSSL_PKEY_PARAM_RSA_E, &exponent}});
    PkeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    std::size_t size = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
    Bytes out(size);
    if (block.size() != size || !ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
        EVP_PKEY_verify_recover(ctx.get(), out.data(), &size, block.data(), block.size()) != 1)
        return {};
    out.resize(size);
    return out;
}

// The group is kept as members because secret() needs the same p, q and g to build the peer's key.
DhKeyPair::DhKeyPair(const Bytes& p, const Bytes& q, const Bytes& g) : p_(p), q_(q), g_(g) {
    Pkey domain = fromData("DH", EVP_PKEY_KEY_PARAMETERS,
                           {{OSSL_PKEY_PARAM_FFC_P, &p_}, {OSSL_PKEY_PARAM_FFC_Q, &q_}, {OSSL_PKEY_PARAM_FFC_G, &g_}});
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, domain.get(), nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_generate(ctx.get(), &key) != 1)
        throw std::runtime_error("DH key generation failed");
    key_.reset(key);
}

// OpenSSL allocates the number as raw is null, so value has to own it. The fixed width keeps a
// leading zero byte that a plain conversion would drop.
Bytes DhKeyPair::publicValue() const {
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_PUB_KEY, &raw) != 1)
        throw std::runtime_error("no DH public value");
    Bn value(raw);
    Bytes out(p_.size());
    if (BN_bn2binpad(value.get(), out.data(), static_cast<int>(out.size())) < 0)
        throw std::runtime_error("DH public value too long");
    return out;
}

Bytes DhKeyPair::secret(const Bytes& peerValue) const {
    Pkey peer;
    try {
        peer = fromData("DH", EVP_PKEY_PUBLIC_KEY,
                        {{OSSL_PKEY_PARAM_FFC_P, &p_},
                         {OSSL_PKEY_PARAM_FFC_Q, &q_},
                         {OSSL_PKEY_PARAM_FFC_G, &g_},
                         {OSSL_PKEY_PARAM_PUB_KEY, &peerValue}});
    } catch (const std::runtime_error&) {
        // A peer value that cannot be made into a key counts as refused, not as a failure of the
        // card.
        return {};
    }
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    std::size_t size = 0;
    // Without the DH padding a secret with a leading zero byte would come out shorter and hash
    // into other session keys. The derive call with a null buffer only asks for the size.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_dh_pad(ctx.get(), 1) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 || EVP_PKEY_derive(ctx.get(), nullptr, &size) != 1)
        return {};
    Bytes out(size);
    if (EVP_PKEY_derive(ctx.get(), out.data(), &size) != 1)
        return {};
    out.resize(size);
    return out;
}

}  // namespace cardsim::sm
