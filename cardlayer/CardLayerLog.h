// The card layer's log lines: each goes to the process-wide logger (MWLOG) in the module
// MOD_CARDLAYER (group "cardlayer"), at the level given. Never throws.
#ifndef JURN_CARDLAYER_CARDLAYERLOG_H
#define JURN_CARDLAYER_CARDLAYERLOG_H

namespace Velna {

// The logger's levels (tLevel), in the same order and with the same values.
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
