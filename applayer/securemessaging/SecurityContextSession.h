// The protected half of a secure-messaging channel: the session keys and the send sequence counter,
// how a command is protected and how the MAC and the data object of an answer are checked. The
// counter grows by one for every command protected and every answer checked.
#ifndef JURN_APPLAYER_SECURITYCONTEXTSESSION_H
#define JURN_APPLAYER_SECURITYCONTEXTSESSION_H

#include "applayer/securemessaging/SecurityContextCrypto.h"

namespace Velna {

// Where the value of an answer's first data object lies.
struct SMDataObject {
    unsigned char tag = 0;
    size_t headerSize = 0;  // tag and length bytes
    size_t valueSize = 0;
};

class SMSession {
public:
    SMSession() = default;
    ~SMSession();
    SMSession(const SMSession&) = delete;
    SMSession& operator=(const SMSession&) = delete;

    // KENC and KMAC from the shared secret, and the counter at 1. False (keys as they were) for an
    // empty secret.
    bool Start(const SecureMessaging::Bytes& sharedSecret);
    bool Started() const { return !m_kmac.empty(); }
    void SetSsc(uint64_t ssc) { m_ssc = ssc; }
    uint64_t Ssc() const { return m_ssc; }

    // The protected form of a plain command whose class byte already marks secure messaging:
    // header and Le (5 bytes) become header, DO97 and the MAC; header, Lc and data become header,
    // DO87 with the encrypted data, and the MAC. VELNA_ERR_PARAM_BAD for a command of another
    // shape (Lc not matching its data, data too long for one length byte).
    SecureMessaging::Bytes Protect(const SecureMessaging::Bytes& plain);

    // Checks the MAC of an answer (status word included); the counter grows first, whatever the
    // outcome. An answer of any shape other than DO99, DO87 or DO81 with the MAC fails.
    bool CheckAnswerMac(const SecureMessaging::Bytes& answer);

    // The plain value of an answer's first data object: DO81 as it stands, DO87 decrypted with its
    // padding removed. False for a malformed answer.
    bool AnswerData(const SecureMessaging::Bytes& answer, SecureMessaging::Bytes& data) const;

    // The encryption under KENC, for the internal authentication's answer.
    SecureMessaging::Bytes Decrypt(const SecureMessaging::Bytes& cryptogram) const;

    // Forgets the keys (overwritten).
    void Clear() noexcept;

private:
    SecureMessaging::Bytes m_kenc;
    SecureMessaging::Bytes m_kmac;
    uint64_t m_ssc = 0;
};

// The first data object of an answer that ends with a status word: its tag, a length of one byte
// or 81 and one byte, and its value, all within the answer. False when it does not fit.
bool ParseFirstDataObject(const SecureMessaging::Bytes& answer, SMDataObject& object);

}  // namespace Velna

#endif
