// Sets the dialogs' language setting for a test (in the test's private settings store).
#pragma once

#include <string>

void SetLanguageSetting(const std::wstring& value);
void ClearLanguageSetting();
