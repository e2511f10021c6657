#pragma once
// The parsed CRLs that certificate validation used last: ten slots keyed by the SHA-1 digest of a
// CRL's bytes, so that a CRL downloaded again is not parsed again. A new CRL takes the first unused
// slot, else the one used least recently. Bytes that do not parse are kept too (with no CRL), so
// that they are not parsed again either. Shared by every thread.
#include "common/ByteArray.h"

#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace Velna {

class CrlMemoryCache {
public:
    static const size_t kSlots = 10;

    CrlMemoryCache();
    ~CrlMemoryCache();
    CrlMemoryCache(const CrlMemoryCache&) = delete;
    CrlMemoryCache& operator=(const CrlMemoryCache&) = delete;

    // The parsed CRL of the bytes (null when they do not parse); digest is their SHA-1 digest.
    std::shared_ptr<X509_CRL> lookup(const CByteArray& crlBytes, const CByteArray& digest);

private:
    struct Slot {
        std::unique_ptr<CByteArray> hash;  // null while unused
        std::shared_ptr<X509_CRL> crl;
        uint64_t lastUse = 0;  // order of use: a counter, so that ties cannot happen
    };

    std::mutex m_mutex;
    Slot m_slots[kSlots];
    uint64_t m_uses = 0;
};

}  // namespace Velna
