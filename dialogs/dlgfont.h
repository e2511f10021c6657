// The dialogs' own font (Lato Regular), built into the library and added to the process once.
#pragma once

#include <QString>

namespace Velna::Dlg {

// The family name under which the font can be asked for. Loads it on the first call that
// succeeds; false while it cannot be loaded (the windows then get the system's substitute).
// Call on the GUI thread of a QGuiApplication.
bool DialogFontFamily(QString& family);

// The family asked for when loading fails.
inline const char* kDialogFontFallbackFamily = "Lato";

}  // namespace Velna::Dlg
