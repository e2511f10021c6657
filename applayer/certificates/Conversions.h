#pragma once
// Certificate conversions between PEM text, DER bytes and OpenSSL objects, and Base64.
#include <openssl/x509.h>

#include <string>
#include <vector>

namespace Velna {

// Splits a text of PEM certificates into one text per certificate, making sure a line feed
// follows each BEGIN line and precedes each END line. An empty text, or a BEGIN line without END
// line, is VELNA_ERR_PARAM_BAD; a text without any certificate gives an empty list.
std::vector<std::string> toPEM(char* text, int length);

// The certificate as PEM text, which the caller frees with free(); null for a null certificate or
// when OpenSSL fails.
char* X509_to_PEM(X509* certificate);

// The DER bytes of the first certificate of a PEM text, in a buffer that the caller frees with
// OPENSSL_free(); returns their length, or -1 for a null argument or a text that holds no readable
// certificate.
int PEM_to_DER(const char* pem, unsigned char** der);

// Base64 text of the bytes with a line feed after every 64 characters and none at the end; the
// caller frees it with free(). Null only when memory runs out.
char* base64Encode(const unsigned char* data, int length);

}  // namespace Velna
