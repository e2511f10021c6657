// The signature check of the card's document security object: a PKCS#7 SignedData whose signer must
// chain to one of the security object's CA certificates. Shared by the security-object file and its
// tests; it keeps no state between calls.
#ifndef JURN_APPLAYER_SODVERIFY_H
#define JURN_APPLAYER_SODVERIFY_H

#include "common/ByteArray.h"

#include <vector>

namespace Velna {

// sodFile: the security-object file as read from the card; its first four bytes (tag and length) are
// skipped and the SignedData in DER follows. caCertificates: the DER bytes of each CA certificate
// (trailing bytes after a certificate are ignored; one that does not decode is left out).
// Returns the encapsulated content (the LDS security object). Throws VELNA_SOD_ERR_SIGNER_NO_ISSUER when
// the signer does not chain to the CAs (none of them issued it), VELNA_SOD_ERR_VERIFY_SOD_SIGN when the
// data cannot be decoded or the signature does not verify.
CByteArray verifySodSignature(const CByteArray& sodFile, const std::vector<CByteArray>& caCertificates);

}  // namespace Velna

#endif
