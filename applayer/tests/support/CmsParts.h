#pragma once
// Reading a CMS signed-data object in tests: its one signer and the time-stamp token in that
// signer's unsigned attributes.
#include "applayer/OpenSslPtr.h"

#include <openssl/pkcs7.h>

#include <string>

namespace JurnTest {

using Pkcs7Ptr = Velna::OpenSslPtr<PKCS7, PKCS7_free>;

// The object of the DER (trailing bytes are ignored); null when it does not decode.
Pkcs7Ptr ParsePkcs7(const std::string& der);
// The signer information when there is exactly one.
PKCS7_SIGNER_INFO* OnlySigner(PKCS7* p7);
// The DER of the time-stamp token of the signer, or of the only signer of the DER; empty for none.
std::string TimestampTokenOf(PKCS7_SIGNER_INFO* signer);
std::string TimestampTokenOf(const std::string& der);

}  // namespace JurnTest
