#include "applayer/revocation/CrlMemoryCache.h"

#include "common/Log.h"

namespace Velna {

CrlMemoryCache::CrlMemoryCache() {}

CrlMemoryCache::~CrlMemoryCache() {}

std::shared_ptr<X509_CRL> CrlMemoryCache::lookup(const CByteArray& crlBytes, const CByteArray& digest) {
    std::lock_guard<std::mutex> lock(m_mutex);
    MWLOG(LEV_DEBUG, MOD_OPENSSL, L"Check for element in CrlMemoryCache hash=%ls",
          digest.ToWString(false, true).c_str());
    size_t replace = 0;
    bool unusedFound = false;
    for (size_t i = 0; i < kSlots; ++i) {
        Slot& slot = m_slots[i];
        if (slot.hash && slot.hash->Equals(digest)) {
            MWLOG(LEV_DEBUG, MOD_OPENSSL, L" ---> Element found index= %ld", static_cast<long>(i));
            slot.lastUse = ++m_uses;
            return slot.crl;
        }
        if (unusedFound)
            continue;
        if (!slot.hash) {
            replace = i;
            unusedFound = true;
        } else if (slot.lastUse < m_slots[replace].lastUse) {
            replace = i;
        }
    }

    MWLOG(LEV_DEBUG, MOD_OPENSSL, L"Add element in CrlMemoryCach");
    MWLOG(LEV_DEBUG, MOD_OPENSSL, L" ---> Index found = %ld", static_cast<long>(replace));
    const unsigned char* data = crlBytes.GetBytes();
    X509_CRL* parsed = crlBytes.Size() > 0 ? d2i_X509_CRL(nullptr, &data, static_cast<long>(crlBytes.Size())) : nullptr;
    MWLOG(LEV_DEBUG, MOD_OPENSSL, L" ---> OpenSSL structure created");
    Slot& slot = m_slots[replace];
    slot.hash = std::make_unique<CByteArray>(digest);
    slot.crl = std::shared_ptr<X509_CRL>(parsed, X509_CRL_free);
    slot.lastUse = ++m_uses;
    MWLOG(LEV_DEBUG, MOD_OPENSSL, L" ---> Element added");
    return slot.crl;
}

}  // namespace Velna
