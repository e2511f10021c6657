/*
 * Reads and writes one setting through CConfig, as text or as a number, a choice fixed by the
 * constructor and checked on each access. A read goes to the store afresh with the chosen lookup,
 * then through the proxy rule, and its result is kept in the object, which is what the returned
 * text pointers refer to. For a proxy setting the rule weighs the value just read against the
 * other stored ones, so what one of them yields depends on the others too.
 */
#include "applayer/network/ConfigAccess.h"

#include "applayer/network/ProxyDiscovery.h"
#include "common/MWException.h"
#include "common/SecureWipe.h"
#include "common/Util.h"

namespace Velna {

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty string first.
std::string OrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

const wchar_t kProxySection[] = L"proxy";
const wchar_t kNone[] = L"none";

// The proxy settings that the rule consults besides the one being read, as the store gives them
// (per-user store, machine store, default).
std::wstring StoredProxyHost() { return CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST); }
// Read straight from CConfig, not through another APL_Config: the host's rule consults the PAC
// file and the PAC file's rule the host, so going through getWString would recurse without end.
std::wstring StoredPacFile() { return CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE); }
long StoredProxyPort() { return CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_PROXY_PORT); }

bool IsProxySetting(const std::wstring& section, const std::wstring& name, const CConfig::Param_Str& param) {
    return section == kProxySection && name == param.csKey;
}

}  // namespace

APL_Config::APL_Config(const CConfig::Param_Str& param)
    : name(param.csKey),
      section(param.csSection),
      defaultValue(param.csDefault),
      wideValue(param.csDefault),
      lookup(LOOKUP_USER_THEN_MACHINE),
      longValue(0),
      longDefault(0),
      numeric(false) {
    value = utilStringNarrow(wideValue);
}

APL_Config::APL_Config(const CConfig::Param_Num& param)
    : name(param.csKey),
      section(param.csSection),
      lookup(LOOKUP_USER_THEN_MACHINE),
      longValue(param.lDefault),
      longDefault(param.lDefault),
      numeric(true) {}

APL_Config::APL_Config(const char* name, const char* section, const char* defaultValue)
    : APL_Config(name, utilStringWiden(OrEmpty(section)), utilStringWiden(OrEmpty(defaultValue))) {}

APL_Config::APL_Config(const char* name, const std::wstring& section, const std::wstring& defaultValue)
    : name(utilStringWiden(OrEmpty(name))),
      section(section),
      defaultValue(defaultValue),
      wideValue(defaultValue),
      value(utilStringNarrow(defaultValue)),
      lookup(LOOKUP_USER_THEN_MACHINE),
      longValue(0),
      longDefault(0),
      numeric(false) {}

APL_Config::APL_Config(const char* name, const char* section, long defaultValue)
    : APL_Config(utilStringWiden(OrEmpty(name)), utilStringWiden(OrEmpty(section)), defaultValue) {}

APL_Config::APL_Config(const std::wstring& name, const std::wstring& section, long defaultValue)
    : name(name),
      section(section),
      lookup(LOOKUP_USER_THEN_MACHINE),
      longValue(defaultValue),
      longDefault(defaultValue),
      numeric(true) {}

// A value may be a secret (the proxy password): what this object kept of it is wiped before it is
// replaced and when the object ends.
APL_Config::~APL_Config() { forgetText(); }

void APL_Config::forgetText() noexcept {
    WipeText(value);
    WipeText(wideValue);
}

void APL_Config::requireText() const {
    if (numeric)
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
}

void APL_Config::requireNumber() const {
    if (!numeric)
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
}

const wchar_t* APL_Config::getWString() {
    requireText();
    // Text returned by an earlier call is wiped here, so a caller that needs it longer must have
    // copied it.
    forgetText();
    switch (lookup) {
    case LOOKUP_USER_ONLY:
        wideValue = CConfig::GetString(CConfig::USER, name, section, defaultValue, true);
        break;
    case LOOKUP_MACHINE_ONLY:
        wideValue = CConfig::GetString(CConfig::MACHINE, name, section, defaultValue, true);
        break;
    default:
        wideValue = CConfig::GetString(name, section, defaultValue, true);
        break;
    }
    // The rule changes the wide text, so it must run before the narrowing; otherwise getString and
    // getWString would give different values.
    applyProxyRuleToText();
    value = utilStringNarrow(wideValue);
    return wideValue.c_str();
}

const char* APL_Config::getString() {
    getWString();
    return value.c_str();
}

long APL_Config::getLong() {
    requireNumber();
    switch (lookup) {
    case LOOKUP_USER_ONLY:
        longValue = CConfig::GetLong(CConfig::USER, name, section, longDefault);
        break;
    case LOOKUP_MACHINE_ONLY:
        longValue = CConfig::GetLong(CConfig::MACHINE, name, section, longDefault);
        break;
    default:
        longValue = CConfig::GetLong(name, section, longDefault);
        break;
    }
    applyProxyRuleToNumber();
    return longValue;
}

void APL_Config::applyProxyRuleToText() {
    const bool isHost = IsProxySetting(section, name, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST);
    const bool isPacFile = IsProxySetting(section, name, CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE);
    if (!isHost && !isPacFile)
        return;

    if (isHost) {
        if (wideValue == kNone) {
            wideValue.clear();
        } else if (!StoredPacFile().empty()) {
            wideValue.clear();
        } else if (wideValue == defaultValue && StoredProxyPort() == 0) {
            // A value equal to the default counts as not configured, even if it was stored. A
            // stored port prevents the system look-up: with an empty default, no host and port
            // 8080, the host stays empty.
            getProxySystemWide(defaultValue, 0, L"", &wideValue, nullptr, nullptr);
        }
        return;
    }

    // The order matters: "none" clears even a configured PAC file, which otherwise stands whatever
    // the manual host. Without one, the system is asked if neither host nor port is stored.
    const std::wstring host = StoredProxyHost();
    if (host == kNone) {
        wideValue.clear();
    } else if (wideValue != defaultValue) {
        // A configured PAC file is used as it stands.
    } else if (host.empty() && StoredProxyPort() == 0) {
        getProxySystemWide(L"", 0, defaultValue, nullptr, nullptr, &wideValue);
    }
}

void APL_Config::applyProxyRuleToNumber() {
    if (section != kProxySection || name != CConfig::VELNA_CONFIG_PARAM_PROXY_PORT.csKey)
        return;

    // With no PAC file, a named host and port 3128 give 3128; host "none" gives 0; an empty host
    // with the port at its default asks the system.
    const std::wstring host = StoredProxyHost();
    if (host == kNone || !StoredPacFile().empty()) {
        longValue = 0;
    } else if (host.empty() && longValue == longDefault) {
        unsigned long port = static_cast<unsigned long>(longValue);
        getProxySystemWide(L"", longDefault, L"", nullptr, &port, nullptr);
        longValue = static_cast<long>(port);
    }
}

void APL_Config::setString(const char* newValue, bool machineWide) {
    if (newValue == nullptr) {
        setWString(nullptr, machineWide);
        return;
    }
    std::wstring wide = utilStringWiden(newValue);
    // The wide copy may hold a secret too, so it is wiped both after the write and before an
    // exception passes on.
    try {
        setWString(wide.c_str(), machineWide);
    } catch (...) {
        WipeText(wide);
        throw;
    }
    WipeText(wide);
}

void APL_Config::setWString(const wchar_t* newValue, bool machineWide) {
    requireText();
    if (newValue == nullptr)
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    // Both checks come first, so a refused call leaves the kept text as it was.
    forgetText();
    wideValue = newValue;
    value = utilStringNarrow(wideValue);
    CConfig::SetString(machineWide ? CConfig::MACHINE : CConfig::USER, name, section, wideValue);
}

// longValue is left alone, as getLong reads the store each time. A machine-wide write may not show
// there: with LOOKUP_USER_THEN_MACHINE a per-user value comes first.
void APL_Config::setLong(long newValue, bool machineWide) {
    requireNumber();
    CConfig::SetLong(machineWide ? CConfig::MACHINE : CConfig::USER, name, section, newValue);
}

void APL_Config::ChangeLookupBehaviour(tLookupBehaviour newLookup) {
    // The cast also catches negative values: -1 becomes the largest unsigned number, far above 2.
    if (static_cast<unsigned>(newLookup) > LOOKUP_MACHINE_ONLY)
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    lookup = newLookup;
}

// The flag is a static of CConfig, so it holds for the whole process.
void APL_Config::setTestMode(bool enabled) { CConfig::bTestModeEnabled = enabled; }

}  // namespace Velna
