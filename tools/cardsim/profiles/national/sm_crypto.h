#pragma once
// What the card needs for secure messaging: ISO/IEC 9797-1 padding method 2, two-key triple DES in
// CBC mode, the retail MAC over the send sequence counter, SHA-1, the raw RSA public operation and
// the Diffie-Hellman key agreement. Everything throws std::runtime_error when OpenSSL fails.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include <openssl/evp.h>

#include "engine/bytes.h"

namespace cardsim::sm {

Bytes pad(const Bytes& data);
// False when the data ends in no well-formed padding.
bool unpad(Bytes& data);
// Key: 16 bytes; input: whole 8-byte blocks; zero start value.
Bytes encrypt3Des(const Bytes& key, const Bytes& input);
Bytes decrypt3Des(const Bytes& key, const Bytes& input);
// ISO/IEC 9797-1 MAC algorithm 3 over the counter (8 bytes, big-endian) and the padded message.
Bytes retailMac(const Bytes& key, std::uint64_t ssc, const Bytes& paddedMessage);
Bytes sha1(std::initializer_list<const Bytes*> parts);
// First 16 bytes of SHA-1(secret || counter as 4 bytes).
Bytes sessionKey(const Bytes& secret, std::uint32_t counter);
// m^e mod n of a block of the modulus' size; nullopt-like empty result when the block is not
// below the modulus.
Bytes rsaPublicRaw(const Bytes& modulus, const Bytes& exponent, const Bytes& block);

// One side of a Diffie-Hellman agreement over the card's group.
class DhKeyPair {
public:
    DhKeyPair(const Bytes& p, const Bytes& q, const Bytes& g);
    // The public value, left-padded to the prime's size.
    Bytes publicValue() const;
    // The shared secret with the peer's value, left-padded to the prime's size; empty when OpenSSL
    // refuses the peer's value.
    Bytes secret(const Bytes& peerValue) const;

private:
    struct Free {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    Bytes p_, q_, g_;
    std::unique_ptr<EVP_PKEY, Free> key_;
};

}  // namespace cardsim::sm
