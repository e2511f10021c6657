// SecurityContext: an authenticated, encrypted channel to the national card and the reading of card
// files through it. The terminal (which holds a card-verifiable certificate and its private key)
// and the card agree on a Diffie-Hellman secret, the card verifies the terminal's certificate and
// its signature over a challenge, the card proves itself by an internal authentication, and from
// then on SELECT and READ BINARY go out protected: data encrypted with two-key triple DES, every
// command and answer with a retail MAC over the send sequence counter.
//
// Use, in this order: verifyCVCCertificate; getExternalAuthenticateChallenge; the caller signs the
// block with the terminal's private key (this class never sees it); verifySignedChallenge; then any
// number of readFile. One context serves one thread at a time; a new channel needs a new context.
// The session keys and the shared secret are overwritten when the context goes.
#ifndef JURN_APPLAYER_SECURITYCONTEXT_H
#define JURN_APPLAYER_SECURITYCONTEXT_H

#include "applayer/securemessaging/SAM.h"
#include "applayer/securemessaging/SecurityContextSession.h"
#include "common/ByteArray.h"

namespace Velna {

class SecurityContext {
public:
    // The card is lent; it outlives the context.
    explicit SecurityContext(APL_Card* card);
    ~SecurityContext();
    SecurityContext(const SecurityContext&) = delete;
    SecurityContext& operator=(const SecurityContext&) = delete;

    // The key agreement, then the card's verdict on the terminal's certificate.
    // VELNA_ERR_CVC_GENERIC_ERROR when the key agreement fails.
    bool verifyCVCCertificate(const CByteArray& cvcCertificate);
    // The 128-byte block that the terminal signs with its private key (raw RSA); empty on failure.
    CByteArray getExternalAuthenticateChallenge();
    // Sends the terminal's signature of that block; then the card's internal authentication.
    // True when the card accepted the signature and proved itself.
    bool verifySignedChallenge(const CByteArray& signedChallenge);
    // A file through the channel: path a sequence of 2-byte file identifiers, pathLength its size
    // in bytes; at most maxLength bytes. VELNA_ERR_CVC_PATH_NOT_FOUND for a refused SELECT,
    // VELNA_ERR_CVC_PERMISSION_DENIED for a read refused with 6982, VELNA_ERR_CVC_GENERIC_ERROR
    // for any other refusal, a bad MAC or a malformed answer; VELNA_ERR_PARAM_BAD for a bad path.
    CByteArray readFile(const unsigned char* path, unsigned long pathLength, unsigned long maxLength);
    // Writing through the channel is not offered: false after a log line for an identifier of one
    // character or none, VELNA_ERR_NOT_SUPPORTED otherwise. Nothing is sent to the card.
    bool writeFile(const char* fileID, const CByteArray& data, unsigned long offset);

private:
    void initMuthualAuthProcess();
    bool internalAuthenticate();
    bool validateInternalAuth(const SecureMessaging::Bytes& answer);
    // Protects the plain command, sends it and returns the card's answer.
    SecureMessaging::Bytes SendProtected(const SecureMessaging::Bytes& plain);
    // The decrypted file length from a secure SELECT, or an exception.
    unsigned long SelectFile(const unsigned char* fileId);
    SecureMessaging::Bytes ReadBinary(unsigned long offset, unsigned long length, unsigned long iteration);

    APL_Card* m_card;
    SMSession m_session;  // KENC, KMAC, SSC
    SecureMessaging::Bytes m_dhP;
    SecureMessaging::Bytes m_do87;
    SecureMessaging::Bytes m_dhG;
    SecureMessaging::Bytes m_cvcCertificate;
    SecureMessaging::Bytes m_k;  // the shared secret, as many bytes as the prime
    SecureMessaging::Bytes m_rndIcc;
    SecureMessaging::Bytes m_rndIfd;
    SecureMessaging::Bytes m_kicc;
    SecureMessaging::Bytes m_kifd;  // as many bytes as the prime
    SecureMessaging::Bytes m_cardAuthPublicKey;
    SAM m_sam;
    SecureMessaging::Bytes m_chr;
};

}  // namespace Velna

#endif
