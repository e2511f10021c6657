#pragma once
// A card's RSA private key and the RSASSA-PKCS1-v1_5 signature the card computes with it.
#include <memory>

#include <openssl/evp.h>

#include "engine/bytes.h"

namespace cardsim {

class RsaKey {
public:
    // From PKCS#8 DER; throws std::invalid_argument when it is no RSA private key.
    explicit RsaKey(const Bytes& pkcs8);

    std::size_t modulusBytes() const;
    // PKCS#1 v1.5 type-1 padding of `input` (a DigestInfo, or anything signed as given) and the
    // private-key operation. Throws std::invalid_argument when the input is too long for the key.
    Bytes sign(const Bytes& input) const;
    // The private-key operation on a block of the modulus' size, without padding (the ISO/IEC
    // 9796-2 signatures of secure messaging). Throws std::invalid_argument for another size.
    Bytes signRaw(const Bytes& block) const;

private:
    struct Free {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, Free> key_;
};

// The DER DigestInfo prefix of a hash algorithm, by the hash's length (20, 32, 48 or 64 bytes:
// SHA-1, SHA-256, SHA-384, SHA-512); empty for another length.
Bytes digestInfoPrefix(std::size_t hashLength);

}  // namespace cardsim
