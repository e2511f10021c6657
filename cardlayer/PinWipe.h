// Overwriting PINs, PUKs and the commands that carry them once they are no longer needed, so that
// they do not linger in freed memory. CWipeOnExit does it on every way out of a scope.
#ifndef JURN_CARDLAYER_PINWIPE_H
#define JURN_CARDLAYER_PINWIPE_H

#include "common/ByteArray.h"

#include <string>

namespace Velna {

inline void WipeSecret(std::string& secret) noexcept {
    volatile char* p = secret.empty() ? nullptr : &secret[0];
    for (size_t i = 0; i < secret.size(); i++)
        p[i] = 0;
    secret.clear();
}

inline void WipeSecret(CByteArray& secret) noexcept {
    try {
        volatile unsigned char* p = secret.GetBytes();
        for (unsigned long i = 0; p != nullptr && i < secret.Size(); i++)
            p[i] = 0;
    } catch (...) {
        // An array whose allocation failed holds nothing to wipe.
    }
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

}  // namespace Velna

#endif
