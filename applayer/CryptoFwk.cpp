/*
 * Gives both framework classes their destructors, in one translation unit.
 */
#include "applayer/CryptoFwk.h"

namespace Velna {

APL_CryptoFwk::~APL_CryptoFwk() = default;

APL_CryptoFwkQuarn::~APL_CryptoFwkQuarn() = default;

}  // namespace Velna
