#pragma once
// APL_Config: the application layer's handle on one setting of the settings store (common/Config.h).
// It remembers which setting it stands for and reads or writes its value as text (narrow or wide)
// or as a number. Reads of the three proxy settings go through one extra rule: "none" as proxy host
// switches every proxy off, a configured PAC file hides the manual host and port, and empty
// settings fall back to the system proxy (ProxyDiscovery.h). Nothing is written back by that rule.
//
// An object is used by one thread at a time; each user builds its own.
#include "common/Config.h"

#include <string>

namespace Velna {

class APL_Config {
public:
    enum tLookupBehaviour {
        LOOKUP_USER_THEN_MACHINE = 0,  // per-user store, machine store, default
        LOOKUP_USER_ONLY = 1,          // per-user store, default
        LOOKUP_MACHINE_ONLY = 2,       // machine store, default
    };

    // None of the constructors reads the store. Null C strings count as empty.
    explicit APL_Config(const CConfig::Param_Str& param);
    explicit APL_Config(const CConfig::Param_Num& param);
    APL_Config(const char* name, const char* section, const char* defaultValue);
    APL_Config(const char* name, const std::wstring& section, const std::wstring& defaultValue);
    APL_Config(const char* name, const char* section, long defaultValue);
    APL_Config(const std::wstring& name, const std::wstring& section, long defaultValue);
    virtual ~APL_Config();

    // Text of a text setting (VELNA_ERR_PARAM_BAD for a numeric one), with "$home", "$common" and
    // "$install" expanded. The pointer stays valid until the next call on this object.
    const char* getString();
    const wchar_t* getWString();
    // Number of a numeric setting (VELNA_ERR_PARAM_BAD for a text one).
    long getLong();

    // Writes to the machine store when machineWide is true, else to the per-user store. A null
    // value is VELNA_ERR_PARAM_BAD.
    void setString(const char* value, bool machineWide);
    void setWString(const wchar_t* value, bool machineWide);
    void setLong(long value, bool machineWide);

    // Which setting this is: its key and its section.
    const std::wstring& Name() const { return name; }
    const std::wstring& Section() const { return section; }

    // Values above LOOKUP_MACHINE_ONLY are VELNA_ERR_PARAM_BAD.
    void ChangeLookupBehaviour(tLookupBehaviour lookup);

    static void setTestMode(bool enabled);

private:
    void forgetText() noexcept;
    void requireText() const;
    void requireNumber() const;
    void applyProxyRuleToText();
    void applyProxyRuleToNumber();

    std::wstring name;
    std::wstring section;
    std::wstring defaultValue;
    std::wstring wideValue;
    std::string value;
    tLookupBehaviour lookup;
    long longValue;
    long longDefault;
    bool numeric;
};

}  // namespace Velna
