#pragma once
// MWLOG: one line in the log group of a module (see Logger.h for files and line layout).
// It returns false when the logger is already gone (at process exit) or the line could not be
// handed over because of an internal failure, true otherwise (also for a line below the configured
// level, or lost because its file could not be opened). It never throws.
#include "common/Logger.h"

namespace Velna {

class CMWException;

enum tLevel {
    LEV_CRITICAL = 1,
    LEV_ERROR = 2,
    LEV_WARNING = 3,
    LEV_INFO = 4,
    LEV_DEBUG = 5,
};

enum tModule {
    MOD_CARDLAYER = 0,
    MOD_PKCS11 = 1,
    MOD_EIDLIB = 2,
    MOD_EIDGUI = 3,
    MOD_TRAYAPPLET = 4,
    MOD_DIALOG = 5,
    MOD_CSP = 6,
    MOD_APPLAYER = 7,
    MOD_OPENSSL = 8,
    MOD_CRLSERVICE = 9,
    MOD_JURN_PLUGIN = 10,
    MOD_SDK = 11,
    MOD_UNIT_TEST = 12,
};

bool MWLOG(tLevel level, tModule module, const wchar_t* format, ...);
bool MWLOG(tLevel level, tModule module, const char* format, ...) JURN_PRINTF(3, 4);
// "Exception 0x<code> thrown", with the exception's source file and line.
bool MWLOG(tLevel level, tModule module, CMWException exception);

}  // namespace Velna
