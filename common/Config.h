#pragma once
// CConfig: the middleware's settings, kept in the settings stores (RegistryStore.h) under
// "Software\JURN\<section>", one value per key: texts as REG_SZ, numbers as REG_DWORD. A read of a
// table parameter tries the user store, then the machine store, then the built-in default, and
// never fails. Names are given key first, section second. A value stored with the other type (a
// text where a number is read, or a number where a text is) counts as unreadable, as a missing one
// does, and the log names it and its file once per process.
//
// Texts that start with "$home" (the user's application-data folder), "$common" (the same folder
// followed by "/jurn") or "$install" (the "general"/"install_dirname" setting) have the marker
// replaced on reading; what follows the marker is kept as it is.
//
// The proxy password is kept like every other value, in the clear: the user store's file is
// readable by its owner only.
#include <string>

namespace Velna {

class CConfig {
public:
    enum tLocation { MACHINE = 0, USER = 1 };

    struct Param_Str {
        const wchar_t* csSection;
        const wchar_t* csKey;
        const wchar_t* csDefault;
    };
    struct Param_Num {
        const wchar_t* csSection;
        const wchar_t* csKey;
        long lDefault;
    };

    CConfig() {}
    ~CConfig() {}
    CConfig& operator=(const CConfig&) { return *this; }

    // User store, then machine store, then the default; never raise for table parameters.
    static std::wstring GetString(const Param_Str& param);
    static std::wstring GetString(const std::wstring& key, const std::wstring& section,
                                  const std::wstring& defaultValue, bool expand);
    static long GetLong(const Param_Num& param);
    static long GetLong(const std::wstring& key, const std::wstring& section, long defaultValue);

    // User store, then machine store; the machine store's error is raised when both fail.
    static std::wstring GetString(const std::wstring& key, const std::wstring& section);
    static long GetLong(const std::wstring& key, const std::wstring& section);

    // One store.
    static std::wstring GetString(tLocation location, const Param_Str& param);
    static std::wstring GetString(tLocation location, const std::wstring& key, const std::wstring& section);
    static std::wstring GetString(tLocation location, const std::wstring& key, const std::wstring& section,
                                  const std::wstring& defaultValue, bool expand);
    static long GetLong(tLocation location, const Param_Num& param);
    static long GetLong(tLocation location, const std::wstring& key, const std::wstring& section);
    static long GetLong(tLocation location, const std::wstring& key, const std::wstring& section, long defaultValue);

    // Writes create the section's key when it is missing. A value that cannot be saved, text or
    // number alike, raises VELNA_CONF as a CFileException that names the store's file and the cause
    // (the system's words for a refused write, the fault of a damaged or unreadable file).
    static void SetString(tLocation location, const Param_Str& param, const std::wstring& value);
    static void SetString(tLocation location, const std::wstring& key, const std::wstring& section,
                          const std::wstring& value);
    static void SetLong(tLocation location, const Param_Num& param, long value);
    static void SetLong(tLocation location, const std::wstring& key, const std::wstring& section, long value);
    static void DelString(tLocation location, const Param_Str& param);
    static void DelString(tLocation location, const std::wstring& key, const std::wstring& section);
    static void DelLong(tLocation location, const Param_Num& param);
    static void DelLong(tLocation location, const std::wstring& key, const std::wstring& section);

    static void SetTestMode(bool enabled) { bTestModeEnabled = enabled; }
    static bool isTestModeEnabled() { return bTestModeEnabled; }
    static bool bTestModeEnabled;

    // The parameter table.
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_PORT;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_SERVER;
    static const Param_Num VELNA_CONFIG_PARAM_GENERAL_BUILDNBR;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_CACHEDIR;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_QUARN_CACHEDIR;
    static const Param_Num VELNA_CONFIG_PARAM_GENERAL_CARDCONNDELAY;
    static const Param_Num VELNA_CONFIG_PARAM_GENERAL_CARDTXDELAY;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR_TEST;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_HOXAN_BASIC_AUTH;
    static const Param_Num VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_HOXAN_ENDPOINT;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_HOXAN_PORT;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_HOXAN_SERVER;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_INSTALLDIR;
    static const Param_Str VELNA_CONFIG_PARAM_GENERAL_LANGUAGE;
    static const Param_Num VELNA_CONFIG_PARAM_GENERAL_PINPAD_ENABLED;

    static const Param_Str VELNA_CONFIG_PARAM_LOGGING_DIRNAME;
    static const Param_Num VELNA_CONFIG_PARAM_LOGGING_FILENUMBER;
    static const Param_Num VELNA_CONFIG_PARAM_LOGGING_FILESIZE;
    static const Param_Num VELNA_CONFIG_PARAM_LOGGING_GROUP;
    static const Param_Str VELNA_CONFIG_PARAM_LOGGING_LEVEL;
    static const Param_Str VELNA_CONFIG_PARAM_LOGGING_PREFIX;

    static const Param_Str VELNA_CONFIG_PARAM_CRL_CACHEDIR;
    static const Param_Str VELNA_CONFIG_PARAM_CRL_CACHEFILE;
    static const Param_Num VELNA_CONFIG_PARAM_CRL_TIMEOUT;
    static const Param_Str VELNA_CONFIG_PARAM_CRL_LOCKFILE;
    static const Param_Num VELNA_CONFIG_PARAM_CRL_SERVDOWNLOADNR;

    static const Param_Num VELNA_CONFIG_PARAM_CERTVALID_ALLOWTESTC;
    static const Param_Num VELNA_CONFIG_PARAM_CERTVALID_CRL;
    static const Param_Num VELNA_CONFIG_PARAM_CERTVALID_OCSP;

    static const Param_Num VELNA_CONFIG_PARAM_CERTCACHE_LINENUMB;
    static const Param_Num VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY;
    static const Param_Num VELNA_CONFIG_PARAM_CERTCACHE_WAITDELAY;
    static const Param_Str VELNA_CONFIG_PARAM_CERTCACHE_CACHEFILE;

    static const Param_Num VELNA_CONFIG_PARAM_PROXY_CONNECT_TIMEOUT;
    static const Param_Str VELNA_CONFIG_PARAM_PROXY_HOST;
    static const Param_Str VELNA_CONFIG_PARAM_PROXY_PACFILE;
    static const Param_Str VELNA_CONFIG_PARAM_PROXY_PWD;
    static const Param_Num VELNA_CONFIG_PARAM_PROXY_PORT;
    static const Param_Str VELNA_CONFIG_PARAM_PROXY_USERNAME;
    static const Param_Num VELNA_CONFIG_PARAM_PROXY_USE_SYSTEM;

    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_AUTOCARDREAD;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_CARDREADNUMB;
    static const Param_Str VELNA_CONFIG_PARAM_GUITOOL_FILESAVE;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_GRAPHICSACCEL;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_SHOWSTARTUPHELP;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_REGCERTIF;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_REMOVECERTIF;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_SHOWANIMATIONS;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_SHOWNOTIFICATION;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_SHOWPIC;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_SHOWTBAR;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_STARTUPDATE;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_STARTMINI;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_STARTWIN;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_USECUSTOMSIGN;
    static const Param_Num VELNA_CONFIG_PARAM_GUITOOL_VIRTUALKBD;

    static const Param_Num VELNA_CONFIG_PARAM_XSIGN_ONLINE;
    static const Param_Num VELNA_CONFIG_PARAM_XSIGN_TIMEOUT;
    static const Param_Str VELNA_CONFIG_PARAM_XSIGN_TSAURL;
    static const Param_Str VELNA_CONFIG_PARAM_XSIGN_WORKINGDIR;

    static const Param_Str VELNA_CONFIG_PARAM_AUTOUPDATES_URL;
    static const Param_Str VELNA_CONFIG_PARAM_AUTOUPDATES_VERIFY_URL;
};

}  // namespace Velna
