#include "dialogs/dlglog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Velna::Dlg {
namespace {

// Hands one finished line to the middleware's logger.
void WriteLine(DlgLogLevel level, const std::string& line)
{
    // LOGGER SEAM: MWLOG (common) has not landed yet; wired in once it has.
    (void)level;
    (void)line;
}

}  // namespace

void DlgLog(DlgLogLevel level, const char* format, ...)
{
    try {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        if (length < 0)
            return;
        WriteLine(level, std::string(buffer, std::min<size_t>(size_t(length), sizeof(buffer) - 1)));
    } catch (...) {
    }
}

}  // namespace Velna::Dlg
