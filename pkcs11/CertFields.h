// The few fields of an X.509 certificate that the key and certificate objects show, found by a
// small DER walker of our own: subject, issuer and serial number, the RSA modulus, the public
// exponent and the whole RSAPublicKey. It never reads outside the buffer it is given.
#ifndef JURN_PKCS11_CERTFIELDS_H
#define JURN_PKCS11_CERTFIELDS_H

#include <cstdint>
#include <vector>

namespace jurn_p11 {

// Results of der_get_item and cert_get_fields.
const int DER_OK = 0;
const int DER_IDENTIFIER_TOO_LONG = -2;
const int DER_LENGTH_TOO_LONG = -3;  // also: a serial number that is not a universal INTEGER
const int DER_TRUNCATED = -4;        // also: a copy that could not be allocated
const int DER_MISSING = -5;          // an element to skip reaches past the end of its level
const int DER_CERT_TOO_LONG = -7;

struct der_item {
    uint32_t tag = 0;  // bits 0-1 class, bit 2 constructed, bits 3 and up the tag number
    const unsigned char* value = nullptr;
    uint32_t valueLen = 0;
    const unsigned char* element = nullptr;
    uint32_t elementLen = 0;
};

// The element at a path of 1-based positions, ended by 0 (position 1 of the outermost level is the
// whole certificate). After a BIT STRING the next position skips its unused-bits byte. Below the
// outermost element, an element whose value reaches past the buffer gives DER_TRUNCATED.
int der_get_item(const unsigned char* data, uint32_t length, const unsigned char* path, der_item* item);

struct cert_fields {
    uint32_t certLen = 0;                // the DER length of the certificate, padding that follows it left out
    std::vector<unsigned char> subject;  // whole elements: identifier, length and value
    std::vector<unsigned char> issuer;
    std::vector<unsigned char> modulus;  // values without the INTEGER's leading zero byte
    std::vector<unsigned char> exponent;
    std::vector<unsigned char> publicKey;  // the RSAPublicKey SEQUENCE element
    std::vector<unsigned char> serial;     // the serialNumber INTEGER element
};

// Fills the fields in order; an error ends the extraction and leaves the later fields empty.
int cert_get_fields(const unsigned char* data, uint32_t length, cert_fields* fields);

}  // namespace jurn_p11

#endif
