#pragma once
// Certificates made on the spot for tests that need any well-formed certificate.
#include "applayer/OpenSslPtr.h"

#include <string>

namespace JurnTest {

// A self-signed certificate with the common name (RSA 2048, valid for a day).
Velna::X509Ptr MakeSelfSignedCertificate(const std::string& commonName);

}  // namespace JurnTest
