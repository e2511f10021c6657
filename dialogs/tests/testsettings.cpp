#include "testsettings.h"

// Filled in once the settings store is available to the dialogs.
void SetLanguageSetting(const std::wstring&) {}
void ClearLanguageSetting() {}
