#include "testsettings.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "common/Config.h"

using Velna::CConfig;

namespace {

// Test processes run in parallel and share one HOME: each gets a settings store of its own, so
// that neither the language nor the log settings of one test reach another. Set before main.
const bool g_privateSettingsStore = [] {
    const char* home = std::getenv("HOME");
    const std::string path =
        std::string(home != nullptr ? home : "/tmp") + "/dialogs-settings-" + std::to_string(getpid());
    setenv("JURN_USER_REGISTRY", path.c_str(), 1);
    return true;
}();

}  // namespace

void SetLanguageSetting(const std::wstring& value) {
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE, value);
}

void ClearLanguageSetting() { CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE); }
