/*
 * Carries out the cryptographic steps of the channel on top of OpenSSL, as free functions that
 * keep no state between calls. Encryption, decryption and the MAC share one cipher helper that
 * never pads, so a caller runs Pad beforehand and Unpad after decrypting. The cipher, MAC, hash
 * and key derivation functions report failure by an empty buffer and KeyFromNumbers by a null
 * pointer, while SystemRandom throws. A caller therefore has to test a result before using it.
 */
#include "applayer/securemessaging/SecurityContextCrypto.h"

#include "applayer/util/OpenSslPtr.h"
#include "common/MWException.h"
#include "common/SecureWipe.h"
#include "common/Log.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>

namespace Velna::SecureMessaging {

namespace {

using CipherCtxPtr = OpenSslPtr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using BignumPtr = OpenSslPtr<BIGNUM, BN_clear_free>;
using ParamBldPtr = OpenSslPtr<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>;
using ParamPtr = OpenSslPtr<OSSL_PARAM, OSSL_PARAM_free>;

// One pass of a DES-EDE cipher without padding; false when OpenSSL fails or produces another
// length than the input's.
bool RunCipher(const EVP_CIPHER* cipher, const unsigned char* key, const unsigned char* iv, bool encrypt,
               const unsigned char* input, size_t size, unsigned char* output) {
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0, finalLen = 0;
    // The chain stops at the first OpenSSL call that fails. With padding off, the final call adds
    // no block and fails on a partial one, so the two lengths must add up to the input's size.
    return ctx && EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
           EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
           EVP_CipherUpdate(ctx.get(), output, &len, input, static_cast<int>(size)) == 1 &&
           EVP_CipherFinal_ex(ctx.get(), output + len, &finalLen) == 1 && static_cast<size_t>(len + finalLen) == size;
}

Bytes Crypt3Des(const Bytes& key, const Bytes& input, bool encrypt) {
    const char* name = encrypt ? "encrypt_data_3des()" : "decrypt_data_3des()";
    if (key.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "%s: Empty key!", name);
        return {};
    }
    if (key.size() != KEY_SIZE || input.size() % BLOCK_SIZE != 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error in %s !", name);
        return {};
    }
    Bytes output(input.size());
    const unsigned char zeroIv[BLOCK_SIZE] = {};
    if (!RunCipher(EVP_des_ede_cbc(), key.data(), zeroIv, encrypt, input.data(), input.size(), output.data())) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error in %s !", name);
        // Wipe also empties the buffer, so a failed run returns the same empty result as a refused
        // key, not half-processed bytes.
        Wipe(output);
    }
    return output;
}

}  // namespace

Bytes Pad(const unsigned char* data, size_t size) {
    Bytes padded(data, data + size);
    padded.push_back(0x80);
    // Input that already fills its blocks grows by a whole one: 8 bytes become 16, while 2 bytes
    // become 8.
    while (padded.size() % BLOCK_SIZE != 0)
        padded.push_back(0x00);
    return padded;
}

bool Unpad(Bytes& data) {
    size_t end = data.size();
    // Well-formed padding has at most seven zeros behind its 0x80, so the scan gives up after
    // eight and the test below refuses the data. For 41 42 80 00 00 00 00 00 it stops with end at
    // 3, and the resize leaves the two bytes 41 42.
    while (end > 0 && data[end - 1] == 0x00 && data.size() - end < BLOCK_SIZE)
        end--;
    if (end == 0 || data[end - 1] != 0x80 || data.size() - end >= BLOCK_SIZE)
        return false;
    data.resize(end - 1);
    return true;
}

Bytes Encrypt3Des(const Bytes& key, const Bytes& input) { return Crypt3Des(key, input, true); }

Bytes Decrypt3Des(const Bytes& key, const Bytes& input) { return Crypt3Des(key, input, false); }

Bytes RetailMac(const Bytes& key, uint64_t ssc, const Bytes& paddedMessage) {
    if (key.size() != KEY_SIZE || paddedMessage.size() % BLOCK_SIZE != 0)
        return {};
    Bytes input(BLOCK_SIZE);
    // The counter fills the first block, so the same message gets a different MAC each time the
    // counter moves on.
    for (size_t i = 0; i < BLOCK_SIZE; i++)
        input[i] = static_cast<unsigned char>(ssc >> (8 * (BLOCK_SIZE - 1 - i)));
    input.insert(input.end(), paddedMessage.begin(), paddedMessage.end());

    // The default provider of OpenSSL 3 has no single DES: DES-EDE with key 1 twice is single DES
    // under key 1. The CBC chain runs under key 1 up to the last block; that block goes through
    // key 1, key 2 decrypting, key 1 again, which is DES-EDE under key 1 || key 2 chained from the
    // same value.
    unsigned char singleKey[KEY_SIZE];
    std::copy(key.begin(), key.begin() + BLOCK_SIZE, singleKey);
    std::copy(key.begin(), key.begin() + BLOCK_SIZE, singleKey + BLOCK_SIZE);
    // The counter adds one block, so head equals the size of the padded message. A message of 24
    // bytes gives 32 bytes of input: 24 run under key 1 alone, and the last 8 go through both
    // keys.
    const size_t head = input.size() - BLOCK_SIZE;
    Bytes chained(head);
    unsigned char chain[BLOCK_SIZE] = {};
    bool ok = head == 0 || RunCipher(EVP_des_ede_cbc(), singleKey, chain, true, input.data(), head, chained.data());
    // The last ciphertext block becomes the start value of the final step. Without this copy the
    // final step would start from zero and the MAC would not depend on the earlier blocks.
    if (ok && head > 0)
        std::copy(chained.end() - BLOCK_SIZE, chained.end(), chain);
    Bytes mac(BLOCK_SIZE);
    ok = ok && RunCipher(EVP_des_ede_cbc(), key.data(), chain, true, input.data() + head, BLOCK_SIZE, mac.data());
    // The wiping comes before the test of ok, so that the failure path passes through it too.
    WipeMemory(singleKey, sizeof singleKey);
    WipeMemory(chain, sizeof chain);
    Wipe(chained);
    if (!ok)
        return {};
    return mac;
}

Bytes DeriveKey(const Bytes& secret, uint32_t counter) {
    if (secret.empty())
        return {};
    const Bytes counterBytes = {static_cast<unsigned char>(counter >> 24), static_cast<unsigned char>(counter >> 16),
                                static_cast<unsigned char>(counter >> 8), static_cast<unsigned char>(counter)};
    Bytes digest = Sha1({&secret, &counterBytes});
    // SHA-1 yields 20 bytes, of which the last four go unused. A digest shorter than a key means
    // that Sha1 failed and returned an empty buffer.
    if (digest.size() < KEY_SIZE) {
        Wipe(digest);
        return {};
    }
    Bytes key(digest.begin(), digest.begin() + KEY_SIZE);
    Wipe(digest);
    return key;
}

Bytes Sha1(const std::vector<const Bytes*>& parts) {
    EvpMdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1)
        return {};
    for (const Bytes* part : parts)
        if (EVP_DigestUpdate(ctx.get(), part->data(), part->size()) != 1)
            return {};
    // The buffer has room for the largest digest OpenSSL knows and is cut to the real size once
    // the final call has reported it.
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) != 1)
        return {};
    digest.resize(size);
    return digest;
}

Bytes SystemRandom(size_t size) {
    Bytes bytes(size);
    size_t done = 0;
    while (done < size) {
        // getrandom may deliver fewer bytes than requested or be interrupted by a signal. The loop
        // continues at done, so the buffer is full whenever the function returns.
        const ssize_t n = getrandom(bytes.data() + done, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw CMWException(VELNA_ERR_CVC_GENERIC_ERROR, __FILE__, __LINE__);
        done += static_cast<size_t>(n);
    }
    return bytes;
}

EvpPkeyPtr KeyFromNumbers(const char* type, int selection,
                          std::initializer_list<std::pair<const char*, const Bytes*>> numbers) {
    ParamBldPtr builder(OSSL_PARAM_BLD_new());
    if (!builder)
        return nullptr;
    std::vector<BignumPtr> kept;  // the builder refers to them until the parameters are made
    for (const auto& [name, value] : numbers) {
        kept.emplace_back(BN_bin2bn(value->data(), static_cast<int>(value->size()), nullptr));
        if (!kept.back() || OSSL_PARAM_BLD_push_BN(builder.get(), name, kept.back().get()) != 1)
            return nullptr;
    }
    ParamPtr params(OSSL_PARAM_BLD_to_param(builder.get()));
    EvpPkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1)
        return nullptr;
    // The returned pointer takes over the key, while the builder, numbers and parameters are
    // released on leaving the function.
    return EvpPkeyPtr(key);
}

void Wipe(Bytes& bytes) noexcept {
    // The overwriting must come first: clear() sets the size to zero but leaves the old bytes in
    // the vector's storage.
    WipeMemory(bytes.data(), bytes.size());
    bytes.clear();
}

}  // namespace Velna::SecureMessaging
