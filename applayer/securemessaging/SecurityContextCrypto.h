// The building blocks of the card's secure messaging: ISO/IEC 9797-1 padding method 2, two-key
// triple DES in CBC mode with a zero start value, the retail MAC (ISO/IEC 9797-1 MAC algorithm 3
// with DES) over the send sequence counter, and the session keys derived from the shared secret.
#ifndef JURN_APPLAYER_SECURITYCONTEXTCRYPTO_H
#define JURN_APPLAYER_SECURITYCONTEXTCRYPTO_H

#include "applayer/util/OpenSslPtr.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Velna::SecureMessaging {

using Bytes = std::vector<unsigned char>;

const size_t BLOCK_SIZE = 8;
const size_t KEY_SIZE = 16;  // two DES keys: key 1, then key 2
const size_t MAC_SIZE = 8;

// 0x80, then zero bytes up to a multiple of 8; always at least one byte is added.
Bytes Pad(const unsigned char* data, size_t size);
inline Bytes Pad(const Bytes& data) { return Pad(data.data(), data.size()); }
// The data without its padding; false when the bytes end in no well-formed padding.
bool Unpad(Bytes& data);

// Two-key triple DES, CBC, zero start value, no padding added. Empty for an empty key, a key other
// than 16 bytes or an input that is not a whole number of blocks (with a line in the log).
Bytes Encrypt3Des(const Bytes& key, const Bytes& input);
Bytes Decrypt3Des(const Bytes& key, const Bytes& input);

// The retail MAC of the padded message under the 16-byte key, the counter going first as 8 bytes,
// most significant first. Empty when the key or the message has the wrong size.
Bytes RetailMac(const Bytes& key, uint64_t ssc, const Bytes& paddedMessage);

// The first 16 bytes of SHA-1(secret || counter as 4 bytes): counter 1 gives the encryption key,
// 2 the MAC key. Empty for an empty secret.
Bytes DeriveKey(const Bytes& secret, uint32_t counter);

// SHA-1 over the parts in order.
Bytes Sha1(const std::vector<const Bytes*>& parts);

// Bytes from the system's random generator; throws VELNA_ERR_CVC_GENERIC_ERROR when it fails.
Bytes SystemRandom(size_t size);

// An OpenSSL key of the type ("RSA", "DH") from big-endian numbers under their OSSL_PKEY_PARAM
// names; selection as EVP_PKEY_fromdata takes it. Null when OpenSSL refuses them.
EvpPkeyPtr KeyFromNumbers(const char* type, int selection,
                          std::initializer_list<std::pair<const char*, const Bytes*>> numbers);

// Overwrites the bytes and empties the buffer.
void Wipe(Bytes& bytes) noexcept;

}  // namespace Velna::SecureMessaging

#endif
