#include "testsettings.h"

#include "common/Config.h"

using Velna::CConfig;

void SetLanguageSetting(const std::wstring& value)
{
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE, value);
}

void ClearLanguageSetting()
{
    CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE);
}
