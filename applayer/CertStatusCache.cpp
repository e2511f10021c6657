#include "applayer/CertStatusCache.h"

namespace Velna {

APL_CertStatusCache::APL_CertStatusCache(APL_CryptoFwk* cryptoFwk) : m_cryptoFwk(cryptoFwk) {}

APL_CertStatusCache::~APL_CertStatusCache() = default;

}  // namespace Velna
