#include "cardlayer/CardLayerLog.h"

namespace Velna {

void CardLayerLog(tCardLogLevel, const char*, ...) {
    // SEAM: forwards to MWLOG (MOD_CARDLAYER) once the common logger exists; dropped until then.
}

}  // namespace Velna
