// The card layer's log lines go through this one function (group "cardlayer").
//
// SEAM: the process-wide logger (MWLOG) is not part of jurn-common yet. Until it is, the lines are
// dropped; once it lands, CardLayerLog.cpp forwards every line to MWLOG with MOD_CARDLAYER and the
// same level, and no call site changes.
#ifndef JURN_CARDLAYER_CARDLAYERLOG_H
#define JURN_CARDLAYER_CARDLAYERLOG_H

namespace Velna {

// The logger's levels, in the same order and with the same values.
enum tCardLogLevel {
    CL_CRITICAL = 1,
    CL_ERROR = 2,
    CL_WARNING = 3,
    CL_INFO = 4,
    CL_DEBUG = 5,
};

void CardLayerLog(tCardLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace Velna

#endif
