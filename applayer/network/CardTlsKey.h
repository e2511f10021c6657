#pragma once
// The private key that the TLS handshake of a card-authenticated connection is given: it holds only
// the public key of the client certificate, and every signature made with it is handed to a signer
// (the card). OpenSSL therefore accepts it with the certificate, and no private key exists in the
// process.
#include "applayer/util/OpenSslPtr.h"
#include "common/ByteArray.h"

#include <openssl/x509.h>

#include <functional>

namespace Velna {

// Signs a digest for the handshake: digestNid names its algorithm (OpenSSL's NID), digest holds the
// bare hash. Returns the PKCS#1 v1.5 signature, or an empty array when signing failed.
using TlsDigestSigner = std::function<CByteArray(int digestNid, const CByteArray& digest)>;

// A key with the RSA public key of the certificate whose signatures come from signer, which is
// lent and must outlive the key. Null when the certificate holds no RSA key or OpenSSL fails.
EvpPkeyPtr makeCardTlsKey(X509* certificate, const TlsDigestSigner* signer);

}  // namespace Velna
