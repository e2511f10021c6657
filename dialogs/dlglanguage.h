// Which of the three languages the dialogs speak.
//
// Every dialog call forgets the language; the first text needed afterwards reads the language
// setting again, so a changed setting takes effect at the next dialog.
#pragma once

#include <string>

#include "dialogs/dlgtexts.h"

namespace Velna::Dlg {

// Exactly "fr" is French, exactly "pt" Portuguese, anything else English.
DlgLanguage LanguageFromSetting(const std::wstring& setting);

// Called on entry of each dialog function.
void ForgetLanguage();

// The language of the current dialog; reads the setting when it was forgotten. Never throws: a
// setting that cannot be read counts as English.
DlgLanguage CurrentLanguage();

// The language setting as it was when the library was loaded.
const std::wstring& LanguageSettingAtLoad();

}  // namespace Velna::Dlg
