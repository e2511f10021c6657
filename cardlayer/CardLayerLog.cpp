/*
 * Formats a printf-style message in two passes, the first measuring and the second writing, then
 * hands the text to MWLOG.
 */
#include "cardlayer/CardLayerLog.h"

#include "common/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Velna {

void CardLayerLog(tCardLogLevel level, const char* format, ...) {
    try {
        va_list args;
        va_start(args, format);
        // The measuring pass uses up args, so the writing pass needs its own copy.
        va_list again;
        va_copy(again, args);
        int len = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        std::string text;
        if (len > 0) {
            // One extra byte for vsnprintf's terminating null: "abc" needs 4, then shrinks to 3.
            text.resize(static_cast<size_t>(len) + 1);
            std::vsnprintf(&text[0], text.size(), format, again);
            text.resize(static_cast<size_t>(len));
        }
        va_end(again);
        MWLOG(static_cast<tLevel>(level), MOD_CARDLAYER, "%s", text.c_str());
    } catch (...) {
        // A log line is never worth a failed card operation.
    }
}

}  // namespace Velna
