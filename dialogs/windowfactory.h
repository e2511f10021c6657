// Builds the window that a request asks for. Call on the GUI thread of a QApplication.
#pragma once

#include <memory>

#include "dialogs/dialogrequest.h"
#include "dialogs/win32dialog.h"

namespace Velna::Dlg {

std::unique_ptr<Win32Dialog> CreateDialogWindow(const DialogRequest& request);

}  // namespace Velna::Dlg
