#pragma once
// The signer's name and identification number that a visible PDF signature shows, taken from the
// signer's certificate.
#include "common/ByteArray.h"

#include <string>

namespace Velna {

// The subject's commonName and serialNumber as UTF-8 (each at most 255 bytes); false, with the
// reason logged, when the certificate does not decode.
bool certificateHolder(const CByteArray& der, std::string& name, std::string& number);

}  // namespace Velna
