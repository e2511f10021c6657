// MWLOG: the entry point of most code into the logger.
#include "common/Log.h"

#include "common/MWException.h"
#include "common/Util.h"

namespace Velna {

namespace {

// The enumerator's value is the index, so the names must stand in tModule's order: value 1 gives
// "pkcs11". A value outside the table gives an empty group name.
const wchar_t* GroupOf(tModule module) {
    static const wchar_t* const groups[] = {L"cardlayer",   L"pkcs11", L"eidlib",   L"eidgui",  L"trayapplet",
                                            L"dialog",      L"CSP",    L"applayer", L"openssl", L"crlservice",
                                            L"jurn_plugin", L"sdk",    L"unit_test"};
    int index = static_cast<int>(module);
    return (index >= 0 && index < static_cast<int>(sizeof groups / sizeof groups[0])) ? groups[index] : L"";
}

// Levels are converted by number, which needs both enums to agree from LEV_CRITICAL to LEV_DEBUG.
// Any other value is logged as an error.
tLOG_Level LogLevelOf(tLevel level) {
    int value = static_cast<int>(level);
    return (value >= LEV_CRITICAL && value <= LEV_DEBUG) ? static_cast<tLOG_Level>(value) : LOG_LEVEL_ERROR;
}

// Finds the module's group; false when the logger is gone or cannot be had.
template <typename Write>
bool WithGroup(tModule module, Write write) {
    // Logging must not disturb its caller, so an exception from finding the group or from the
    // write itself becomes false.
    try {
        write(CLogger::instance().getLogW(GroupOf(module)));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool MWLOG(tLevel level, tModule module, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    // WithGroup lets no exception out, so va_end below is reached on every path.
    bool handed = WithGroup(module, [&](CLog& log) { log.write(LogLevelOf(level), format, args); });
    va_end(args);
    return handed;
}

bool MWLOG(tLevel level, tModule module, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool handed = WithGroup(module, [&](CLog& log) { log.write(LogLevelOf(level), format, args); });
    va_end(args);
    return handed;
}

// Passing by value cuts a derived exception down to CMWException: a CFileException's path and
// cause are not logged.
bool MWLOG(tLevel level, tModule module, CMWException exception) {
    return WithGroup(module, [&](CLog& log) {
        const std::string file = exception.GetFile();
        const int line = static_cast<int>(exception.GetLine());
        log.write(LogLevelOf(level), line, file.c_str(), "Exception 0x%0x thrown",
                  static_cast<unsigned>(exception.GetError()));
    });
}

}  // namespace Velna
