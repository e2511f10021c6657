#include "dialogs/dlgsettings.h"

namespace Velna::Dlg {

std::wstring ReadLanguageSetting()
{
    // SETTINGS SEAM: CConfig (common) has not landed yet; until it does, the setting's built-in
    // default applies.
    return L"pt";
}

}  // namespace Velna::Dlg
