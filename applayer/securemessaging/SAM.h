// SAM: the unprotected steps of secure messaging with the national card: the card's data objects
// (Diffie-Hellman parameters, the certificate authority's key, the card's DH public value), the
// terminal's key agreement value, the verification of the terminal's card-verifiable certificate
// and its holder reference, the card's challenge and the external authentication.
#ifndef JURN_APPLAYER_SAM_H
#define JURN_APPLAYER_SAM_H

#include "applayer/securemessaging/SecurityContextCrypto.h"

#include <string>

namespace Velna {

class APL_Card;

// The card's Diffie-Hellman parameters and the two keys that the secure channel relies on.
struct DHParams {
    SecureMessaging::Bytes dh_p;                  // data object 86
    SecureMessaging::Bytes do87;                  // data object 87 (hashed, not a DH parameter)
    SecureMessaging::Bytes dh_g;                  // data object 88
    SecureMessaging::Bytes cvca_public_key;       // SubjectPublicKeyInfo, DER
    SecureMessaging::Bytes card_auth_public_key;  // SubjectPublicKeyInfo, DER; empty when none
};

class SAM {
public:
    // The card is lent; it outlives this object.
    explicit SAM(APL_Card* card) : m_card(card) {}

    // The answer of a DH data object from the offset on, without its status word; empty when the
    // card refused it or answered fewer bytes.
    SecureMessaging::Bytes getDHParamObject(unsigned char tag, size_t offset);
    // Reads the authority's key (modulus and exponent) and keeps it; its SubjectPublicKeyInfo, or
    // empty when the card's answers do not hold it.
    SecureMessaging::Bytes getCVCPublicKey();
    // Fills every field; VELNA_ERR_CVC_GENERIC_ERROR when a parameter or the authority's key is
    // missing. The card authentication key comes from the identity document, checked against the
    // security object (its errors pass to the caller).
    void getDHParams(DHParams& params);

    bool SendKIFD(const SecureMessaging::Bytes& kifd);
    bool VerifyCert_CV_IFD(const SecureMessaging::Bytes& certificate);
    // The 8-byte certificate holder reference that the authority's signature in the certificate
    // recovers; empty when it cannot be had.
    SecureMessaging::Bytes getCHR(const SecureMessaging::Bytes& certificate);
    // The card's 8-byte challenge for the external authentication of the holder; empty on failure.
    SecureMessaging::Bytes generateChallenge(const SecureMessaging::Bytes& chr);
    // EXTERNAL AUTHENTICATE with the holder reference and the terminal's 128-byte signature.
    bool verifySignedChallenge(const SecureMessaging::Bytes& chr, const SecureMessaging::Bytes& signature);

private:
    SecureMessaging::Bytes Send(const SecureMessaging::Bytes& command);

    APL_Card* m_card;
    SecureMessaging::Bytes m_cvcaModulus;   // 128 bytes
    SecureMessaging::Bytes m_cvcaExponent;  // 3 bytes
};

// The status word at the end of a card's answer; 0 when the answer is shorter than one.
unsigned int StatusWord(const SecureMessaging::Bytes& answer);

// An RSA public key's SubjectPublicKeyInfo (DER) from big-endian modulus and exponent; empty when
// OpenSSL refuses them.
SecureMessaging::Bytes RsaSubjectPublicKeyInfo(const SecureMessaging::Bytes& modulus,
                                               const SecureMessaging::Bytes& exponent);
// The raw RSA public operation (no padding) of a 128-byte block with a SubjectPublicKeyInfo or a
// modulus and exponent; the result has the modulus' size, empty on failure (the OpenSSL error is
// left on its queue).
SecureMessaging::Bytes RsaPublicRaw(const SecureMessaging::Bytes& subjectPublicKeyInfo,
                                    const SecureMessaging::Bytes& block);

}  // namespace Velna

#endif
