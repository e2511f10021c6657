#include "applayer/CertStatusCache.h"

#include "common/MWException.h"

namespace Velna {

APL_CertStatusCache::APL_CertStatusCache(APL_CryptoFwk* cryptoFwk) : m_cryptoFwk(cryptoFwk) {}

APL_CertStatusCache::~APL_CertStatusCache() = default;

// Validation and its cache file are not part of this build yet: every look-up answers as a cache
// that cannot be read, which is never a validation result.
int APL_CertStatusCache::getCertStatus(unsigned long, APL_Certifs* store) {
    if (store == nullptr)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    return CSC_STATUS_CACHE_ERROR;
}

}  // namespace Velna
