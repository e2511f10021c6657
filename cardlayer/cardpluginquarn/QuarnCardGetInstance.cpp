// HOOK: recognition of the national card. The national card class replaces this file with its own
// QuarnCardGetInstance (same signature, see cardlayer/CardFactory.h); until then the factory makes a
// CUnknownCard for every card.
#include "cardlayer/CardFactory.h"

namespace Velna {

CCard* QuarnCardGetInstance(const CByteArray&, unsigned long, tCardHandle, unsigned long, CContext*, GenericPinpad*) {
    return nullptr;
}

}  // namespace Velna
