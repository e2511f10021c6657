/*
 * Formats a dialog's log line into a fixed local buffer and passes it to the middleware's logger
 * under MOD_DIALOG.
 */
#include "dialogs/dlglog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/Log.h"

namespace Velna::Dlg {
namespace {

tLevel ToLevel(DlgLogLevel level) {
    switch (level) {
    case DlgLogLevel::Error:
        return LEV_ERROR;
    case DlgLogLevel::Warning:
        return LEV_WARNING;
    case DlgLogLevel::Debug:
        break;
    }
    return LEV_DEBUG;
}

// Hands one finished line to the middleware's logger (which never throws).
void WriteLine(DlgLogLevel level, const std::string& line) { MWLOG(ToLevel(level), MOD_DIALOG, "%s", line.c_str()); }

}  // namespace

void DlgLog(DlgLogLevel level, const char* format, ...) {
    try {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        // The returned length is that of the whole text, not of what fitted: a 2000-character line
        // gives 2000 and is logged as its first 1023 characters. A negative length means a
        // formatting error, and the line is dropped.
        int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        if (length < 0)
            return;
        WriteLine(level, std::string(buffer, std::min<size_t>(size_t(length), sizeof(buffer) - 1)));
    } catch (...) {
    }
}

}  // namespace Velna::Dlg
