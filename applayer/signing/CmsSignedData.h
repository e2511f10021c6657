#pragma once
// The detached CMS (PKCS #7) signed data of a PDF signature, built in two calls around the card's
// signature: computeHash_pkcs7 prepares it and returns the hash that the card signs,
// getSignedData_pkcs7 puts the card's signature in, adds a time-stamp when asked and returns the
// DER as lower-case hexadecimal text.
//
// The object: SHA-256 with rsaEncryption, the signer's certificate followed by its chain, and
// three signed attributes in DER order (content type id-data, message digest, ESS
// signing-certificate-v2 with SHA-256 left implicit), no signing time. A time-stamp token goes in
// as the unsigned attribute id-aa-timeStampToken.
#include "applayer/signing/TimestampClient.h"
#include "common/ByteArray.h"

#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <vector>

namespace Velna {

// Prepares p7 (a fresh PKCS7_new()) over the bytes to be signed and returns the SHA-256 of the
// DER SET OF the signed attributes: the value that the card signs. Empty on failure.
//
// certificate is the signer's DER (padding after it is ignored); caCertificates the chain embedded
// after it, in the order given. With cardSignature that is the chain of the card that signs, from
// the signer's issuer up to its root as the card's certificate store links them (the caller has
// the card; see PDFSignature), otherwise the caller's own. signerInfo (may be null) receives the
// signer information, which p7 owns.
CByteArray computeHash_pkcs7(const unsigned char* data, unsigned long length, CByteArray certificate,
                             std::vector<CByteArray>& caCertificates, PKCS7* p7, PKCS7_SIGNER_INFO** signerInfo,
                             bool cardSignature);

// Completes p7 with the card's raw RSA signature and, with timestamp, a time-stamp of the
// signature value from the configured authority; *hexOut receives the lower-case hexadecimal DER
// of p7 (C allocator; the caller frees it). Returns 0 on success, 1 when the signature is complete
// but carries no time-stamp (the time-stamp failed), 2 on failure (nothing stored).
int getSignedData_pkcs7(unsigned char* signature, unsigned int length, PKCS7_SIGNER_INFO* signerInfo, bool timestamp,
                        PKCS7* p7, char** hexOut);
// The same with the transfer limits of the time-stamp request.
int getSignedData_pkcs7(unsigned char* signature, unsigned int length, PKCS7_SIGNER_INFO* signerInfo, bool timestamp,
                        PKCS7* p7, char** hexOut, const TimestampLimits& limits);

// SHA-256 of the data into out (32 bytes); returns the digest length, 0 on failure.
unsigned int sha256Digest(const unsigned char* data, unsigned int length, unsigned char* out);

// The issuers of the certificate found among candidates (DER, padding allowed), from its issuer up
// to and including a self-signed root. The walk stops, with the reason logged, where no issuer is
// found. Candidates that do not decode are skipped.
std::vector<CByteArray> certificateChainOf(const CByteArray& certificate, const std::vector<CByteArray>& candidates);

}  // namespace Velna

// Adds the ESS signing-certificate-v2 attribute (SHA-256 of the certificate, its issuer and
// serial number) to the signed attributes. A failure is logged; the signature goes on without it.
void ESS_SIGNING_CERT_V2_add(PKCS7_SIGNER_INFO* signerInfo, X509* certificate);
