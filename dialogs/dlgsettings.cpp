/*
 * Fetches the language setting from the configuration at each call, without caching it.
 */
#include "dialogs/dlgsettings.h"

#include "common/Config.h"

namespace Velna::Dlg {

std::wstring ReadLanguageSetting() { return CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE); }

}  // namespace Velna::Dlg
