#pragma once
// CMS signed data in tests: what a card's signature key makes of a hash, and reading an object's
// one signer and the time-stamp token in that signer's unsigned attributes.
#include "applayer/util/OpenSslPtr.h"
#include "common/ByteArray.h"

#include <openssl/pkcs7.h>

#include <string>

namespace JurnTest {

using Pkcs7Ptr = Velna::OpenSslPtr<PKCS7, PKCS7_free>;

// What the signature key of a generated card makes of a SHA-256 hash: an RSA PKCS #1 v1.5
// signature of its DigestInfo; empty when the key cannot be used.
std::string SignHashLikeTheCard(const std::string& card, const Velna::CByteArray& hash);

// The object of the DER (trailing bytes are ignored); null when it does not decode.
Pkcs7Ptr ParsePkcs7(const std::string& der);
// The signer information when there is exactly one.
PKCS7_SIGNER_INFO* OnlySigner(PKCS7* p7);
// The DER of the time-stamp token of the signer, or of the only signer of the DER; empty for none.
std::string TimestampTokenOf(PKCS7_SIGNER_INFO* signer);
std::string TimestampTokenOf(const std::string& der);

}  // namespace JurnTest
