// The one setting the dialogs read.
#pragma once

#include <string>

namespace Velna::Dlg {

// The language setting as stored (its built-in default when unset). May throw.
std::wstring ReadLanguageSetting();

}  // namespace Velna::Dlg
