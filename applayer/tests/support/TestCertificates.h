#pragma once
// Certificates made on the spot for tests that need any well-formed certificate.
#include "applayer/util/OpenSslPtr.h"

#include <string>
#include <utility>
#include <vector>

namespace JurnTest {

// A self-signed certificate with the common name (RSA 2048, valid for a day) and the extensions,
// each a (NID, value in OpenSSL's configuration syntax) pair.
Velna::X509Ptr MakeSelfSignedCertificate(const std::string& commonName,
                                         const std::vector<std::pair<int, std::string>>& extensions = {});

}  // namespace JurnTest
