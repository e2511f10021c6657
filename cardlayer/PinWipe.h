// Overwriting PINs, PUKs and the commands that carry them once they are no longer needed, so that
// they do not linger in freed memory. CWipeOnExit does it on every way out of a scope.
#ifndef JURN_CARDLAYER_PINWIPE_H
#define JURN_CARDLAYER_PINWIPE_H

#include "common/ByteArray.h"
#include "common/SecureWipe.h"

#include <string>

namespace Velna {

inline void WipeSecret(std::string& secret) noexcept {
    WipeMemory(secret.data(), secret.size());
    secret.clear();
}

// Overwrites the bytes in place; the array keeps its buffer and size.
inline void ZeroBytes(CByteArray& secret) noexcept {
    try {
        WipeMemory(secret.GetBytes(), secret.Size());
    } catch (...) {
        // An array whose allocation failed holds nothing to wipe.
    }
}

inline void WipeSecret(CByteArray& secret) noexcept {
    ZeroBytes(secret);
    secret.ClearContents();
}

template <typename tSecret>
class CWipeOnExit {
public:
    explicit CWipeOnExit(tSecret& secret) : m_secret(secret) {}
    ~CWipeOnExit() { WipeSecret(m_secret); }
    CWipeOnExit(const CWipeOnExit&) = delete;
    CWipeOnExit& operator=(const CWipeOnExit&) = delete;

private:
    tSecret& m_secret;
};

// The card layer's own copy of a command APDU, which may carry a PIN (VERIFY, CHANGE REFERENCE DATA,
// RESET RETRY COUNTER): overwritten before it is replaced by a follow-up command (GET RESPONSE, a
// corrected length) and when it goes. The caller's array is never touched.
class CWipedCommand {
public:
    explicit CWipedCommand(const CByteArray& oCmd) : m_oCmd(oCmd) {}
    ~CWipedCommand() { WipeSecret(m_oCmd); }
    CWipedCommand(const CWipedCommand&) = delete;
    CWipedCommand& operator=(const CWipedCommand&) = delete;

    // Zeroes the bytes in place first: an assignment may reuse the buffer and would leave the tail
    // of a longer command behind the shorter one.
    void Set(const CByteArray& oCmd) {
        ZeroBytes(m_oCmd);
        m_oCmd = oCmd;
    }
    CByteArray& Get() { return m_oCmd; }

private:
    CByteArray m_oCmd;
};

}  // namespace Velna

#endif
