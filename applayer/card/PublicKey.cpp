/*
 * Initialises the key's own modulus and exponent from the caller's arrays, unchanged.
 */
#include "applayer/card/PublicKey.h"

namespace Velna {

APLPublicKey::APLPublicKey(const CByteArray& modulus, const CByteArray& exponent)
    : m_modulus(modulus), m_exponent(exponent) {}

APLPublicKey::~APLPublicKey() = default;

}  // namespace Velna
