// Settings, the log and the proxy look-up for SDK callers. The settings store does the locking and
// the atomic replacement of its files; a setting object here only says which value it stands for.
#include "eidlib/SdkInternal.h"

#include "applayer/network/ConfigAccess.h"
#include "applayer/network/ProxyDiscovery.h"
#include "common/Config.h"
#include "common/Log.h"
#include "common/Logger.h"
#include "common/MWException.h"
#include "common/Util.h"

#include <cstdarg>

namespace Velna {

namespace {

// The settings record behind each number: a text record or a numeric one; both null for the
// numbers that name nothing.
struct tParamRecord {
    // Points at one of CConfig's own records, so nothing here is owned or freed. A table row fills
    // at most one of the two pointers, and which one is filled decides whether the setting is
    // opened as text or as a number.
    const CConfig::Param_Str* text;
    const CConfig::Param_Num* number;
};

// Looks a number up by its position in the table. Number 16 gives the numeric pinpad record and 4
// the text record for the language, while 11 (an empty row), -1 and 57 all give null, so a caller
// has a single failure to check for.
const tParamRecord* ParamRecord(int number) {
    // The row's position is the number that SDK callers pass, so the empty rows must stay: taking
    // one out, or adding one anywhere but at the end, would make each later number name another
    // setting. The table is static, so the pointer returned into it stays valid after the call.
    static const tParamRecord records[] = {
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_INSTALLDIR, nullptr},         // 0
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_CACHEDIR, nullptr},           // 1
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_QUARN_CACHEDIR, nullptr},     // 2
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR, nullptr},          // 3
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE, nullptr},           // 4
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_SERVER, nullptr},  // 5
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_PORT, nullptr},    // 6
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_HOXAN_SERVER, nullptr},       // 7
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_HOXAN_ENDPOINT, nullptr},     // 8
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_HOXAN_PORT, nullptr},         // 9
        {&CConfig::VELNA_CONFIG_PARAM_GENERAL_HOXAN_BASIC_AUTH, nullptr},   // 10
        {nullptr, nullptr},                                                 // 11
        {nullptr, nullptr},                                                 // 12
        {nullptr, nullptr},                                                 // 13
        {nullptr, nullptr},                                                 // 14
        {nullptr, nullptr},                                                 // 15
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GENERAL_PINPAD_ENABLED},     // 16
        {&CConfig::VELNA_CONFIG_PARAM_LOGGING_DIRNAME, nullptr},            // 17
        {&CConfig::VELNA_CONFIG_PARAM_LOGGING_PREFIX, nullptr},             // 18
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_LOGGING_FILENUMBER},         // 19
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_LOGGING_FILESIZE},           // 20
        {&CConfig::VELNA_CONFIG_PARAM_LOGGING_LEVEL, nullptr},              // 21
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_LOGGING_GROUP},              // 22
        {&CConfig::VELNA_CONFIG_PARAM_CERTCACHE_CACHEFILE, nullptr},        // 23
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_CERTCACHE_LINENUMB},         // 24
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY},         // 25
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_CERTCACHE_WAITDELAY},        // 26
        {nullptr, nullptr},                                                 // 27
        {&CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, nullptr},                 // 28
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_PROXY_PORT},                 // 29
        {&CConfig::VELNA_CONFIG_PARAM_PROXY_USERNAME, nullptr},             // 30
        {&CConfig::VELNA_CONFIG_PARAM_PROXY_PWD, nullptr},                  // 31
        {&CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE, nullptr},              // 32
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_PROXY_USE_SYSTEM},           // 33
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_STARTWIN},           // 34
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_STARTMINI},          // 35
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_SHOWPIC},            // 36
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_SHOWTBAR},           // 37
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_VIRTUALKBD},         // 38
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_AUTOCARDREAD},       // 39
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_CARDREADNUMB},       // 40
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_REGCERTIF},          // 41
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_REMOVECERTIF},       // 42
        {&CConfig::VELNA_CONFIG_PARAM_GUITOOL_FILESAVE, nullptr},           // 43
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_STARTUPDATE},        // 44
        {&CConfig::VELNA_CONFIG_PARAM_XSIGN_TSAURL, nullptr},               // 45
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_XSIGN_ONLINE},               // 46
        {&CConfig::VELNA_CONFIG_PARAM_XSIGN_WORKINGDIR, nullptr},           // 47
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_XSIGN_TIMEOUT},              // 48
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_SHOWNOTIFICATION},   // 49
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_USECUSTOMSIGN},      // 50
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_SHOWANIMATIONS},     // 51
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_GRAPHICSACCEL},      // 52
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_GUITOOL_SHOWSTARTUPHELP},    // 53
        {nullptr, &CConfig::VELNA_CONFIG_PARAM_PROXY_CONNECT_TIMEOUT},      // 54
        {&CConfig::VELNA_CONFIG_PARAM_AUTOUPDATES_URL, nullptr},            // 55
        {&CConfig::VELNA_CONFIG_PARAM_AUTOUPDATES_VERIFY_URL, nullptr},     // 56
    };
    // Taken from the table itself, so a row added at the end is accepted without another change.
    // With rows 0 to 56 it is 57.
    const int count = static_cast<int>(sizeof(records) / sizeof(records[0]));
    // The number is signed, so both ends need the check: -1 would otherwise read before the table
    // and 57 just past it.
    if (number < 0 || number >= count)
        return nullptr;
    const tParamRecord& record = records[number];
    // The condition is the whole "text or number" test. An empty row is reported just as a number
    // outside the table is.
    return record.text != nullptr || record.number != nullptr ? &record : nullptr;
}

// A number comes from the caller as any int value: it indexes nothing before it is checked.
APL_Config* ConfigOfParam(QUARN_Param param) {
    // Runs while the QUARN_Config's base is being initialised, so an exception from here means
    // that no setting object comes into being and its destructor does not run.
    const tParamRecord* record = ParamRecord(static_cast<int>(param));
    if (record == nullptr)
        throw QUARN_ExParamRange();
    // The filled pointer picks the APL_Config constructor, for text or for a number. The new
    // object belongs to the caller, here the QUARN_Config that stores it as its implementation.
    return sdk::WithSdkExceptions(
        [&] { return record->text != nullptr ? new APL_Config(*record->text) : new APL_Config(*record->number); });
}

// The cast is unchecked: it holds because each QUARN_Config constructor below stores an APL_Config
// there.
APL_Config& Config(void* impl) { return *static_cast<APL_Config*>(impl); }

// A setting that cannot be saved (its file cannot be written, or is damaged): the log says which
// setting, in which file and why, before the caller hears of it. The value is never logged: it may
// be the proxy password.
template <typename Save>
void SaveLogged(const APL_Config& config, Save save) {
    try {
        // Only a file error is logged here; other exceptions pass through untouched.
        save();
    } catch (const CFileException& e) {
        MWLOG(LEV_ERROR, MOD_SDK, "The setting %s of [%s] could not be saved in the settings file %s: %s",
              EscapedForLog(utilStringNarrow(config.Name())).c_str(),
              EscapedForLog(utilStringNarrow(config.Section())).c_str(), EscapedForLog(e.GetPath()).c_str(),
              EscapedForLog(e.GetCause()).c_str());
        // Rethrows the same exception, so logging does not change what the enclosing
        // WithSdkExceptions gets to handle.
        throw;
    }
}

// Building a std::wstring from a null pointer is undefined behaviour, so null becomes an empty
// string first.
std::wstring OrEmpty(const wchar_t* text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

tLOG_Level LoggerLevel(QUARN_LogLevel level) {
    switch (level) {
    case QUARN_LOG_LEVEL_ERROR:
        return LOG_LEVEL_ERROR;
    case QUARN_LOG_LEVEL_WARNING:
        return LOG_LEVEL_WARNING;
    case QUARN_LOG_LEVEL_INFO:
        return LOG_LEVEL_INFO;
    case QUARN_LOG_LEVEL_DEBUG:
        return LOG_LEVEL_DEBUG;
    // A level not listed above, including an arbitrary integer cast to the enum, is logged as
    // critical rather than dropped.
    default:
        return LOG_LEVEL_CRITICAL;
    }
}

}  // namespace

// The null first argument means that the setting has no reader context. The flag marks the
// APL_Config as this object's own, for the destructor to delete.
QUARN_Config::QUARN_Config(QUARN_Param Param) : QUARN_Object(nullptr, ConfigOfParam(Param)) { m_delimpl = true; }

QUARN_Config::QUARN_Config(const char* csName, const char* czSection, const char* csDefaultValue)
    : QUARN_Object(nullptr, sdk::WithSdkExceptions([&] { return new APL_Config(csName, czSection, csDefaultValue); })) {
    m_delimpl = true;
}

// A null section or default value counts as empty text in this wide-character form.
QUARN_Config::QUARN_Config(const char* csName, const wchar_t* czSection, const wchar_t* csDefaultValue)
    : QUARN_Object(nullptr, sdk::WithSdkExceptions(
                                [&] { return new APL_Config(csName, OrEmpty(czSection), OrEmpty(csDefaultValue)); })) {
    m_delimpl = true;
}

QUARN_Config::QUARN_Config(const char* csName, const char* czSection, long lDefaultValue)
    : QUARN_Object(nullptr, sdk::WithSdkExceptions([&] { return new APL_Config(csName, czSection, lDefaultValue); })) {
    m_delimpl = true;
}

QUARN_Config::~QUARN_Config() {
    // The cast gives delete the real type, so that APL_Config's destructor runs.
    if (m_delimpl)
        delete static_cast<APL_Config*>(m_impl);
}

// The pointer comes straight from the APL_Config and is not copied here, so callers should not
// count on it once this object is destroyed.
const char* QUARN_Config::getString() {
    return sdk::WithSdkExceptions([&] { return Config(m_impl).getString(); });
}

long QUARN_Config::getLong() {
    return sdk::WithSdkExceptions([&] { return Config(m_impl).getLong(); });
}

void QUARN_Config::setString(const char* csValue) {
    sdk::WithSdkExceptions([&] {
        APL_Config& config = Config(m_impl);
        // SaveLogged sits inside WithSdkExceptions so that its handler sees the CFileException as
        // it was thrown, with the path and the cause that the log line needs.
        SaveLogged(config, [&] { config.setString(csValue, false); });
    });
}

void QUARN_Config::setLong(long lValue) {
    sdk::WithSdkExceptions([&] {
        APL_Config& config = Config(m_impl);
        SaveLogged(config, [&] { config.setLong(lValue, false); });
    });
}

// A static call that involves no particular setting object.
void QUARN_Config::SetTestMode(bool bTestMode) { APL_Config::setTestMode(bTestMode); }

void QUARN_LOG(QUARN_LogLevel level, const char* module_name, const char* format, ...) {
    if (format == nullptr)
        return;
    // The list is started and ended in this function, as the language requires; the lambda only
    // borrows it by reference.
    va_list args;
    va_start(args, format);
    try {
        sdk::WithSdkExceptions([&] {
            CLogger::instance()
                .getLogA(module_name != nullptr ? module_name : "")
                .write(LoggerLevel(level), format, args);
        });
    } catch (...) {
        // An exception would skip the va_end below, so this path ends the list itself before
        // passing the exception on.
        va_end(args);
        throw;
    }
    va_end(args);
}

void QUARN_GetProxyFromPac(const char* pacFileUrl, const char* targetUrl, std::string* proxyHost,
                           std::string* proxyPort) {
    // Both outputs are emptied before anything can return or throw, so a null URL or a failed
    // look-up leaves empty strings and not the values of an earlier call. Either output may be
    // null if the caller does not want it.
    if (proxyHost != nullptr)
        proxyHost->clear();
    if (proxyPort != nullptr)
        proxyPort->clear();
    if (pacFileUrl == nullptr || targetUrl == nullptr)
        return;
    sdk::WithSdkExceptions([&] {
        // The look-up fills locals, and the caller's strings are set only after it has returned:
        // if it throws, both stay empty.
        std::string host;
        std::string port;
        GetProxyFromPac(pacFileUrl, targetUrl, &host, &port);
        if (proxyHost != nullptr)
            *proxyHost = host;
        if (proxyPort != nullptr)
            *proxyPort = port;
    });
}

}  // namespace Velna
