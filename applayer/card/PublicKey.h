// APLPublicKey: an RSA public key as modulus and exponent bytes (the card's root CA key, the card
// authentication key); both arrays are owned by the key.
#ifndef JURN_APPLAYER_PUBLICKEY_H
#define JURN_APPLAYER_PUBLICKEY_H

#include "common/ByteArray.h"

namespace Velna {

class APLPublicKey {
public:
    APLPublicKey(const CByteArray& modulus, const CByteArray& exponent);
    virtual ~APLPublicKey();
    APLPublicKey(const APLPublicKey&) = delete;
    APLPublicKey& operator=(const APLPublicKey&) = delete;

    CByteArray* getModulus() { return &m_modulus; }
    CByteArray* getExponent() { return &m_exponent; }

private:
    CByteArray m_modulus;
    CByteArray m_exponent;
};

}  // namespace Velna

#endif
