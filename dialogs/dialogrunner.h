// Shows a dialog window and waits for its answer, wherever the window can live: on the GUI thread
// of this process's QApplication (through the in-process windows' library, inprocesswindows.h), or
// in the helper program when there is none.
#pragma once

#include <functional>

#include "dialogs/dialogrequest.h"

namespace Velna::Dlg {

// Ends an open window from any thread, as if the user had dismissed it; harmless once it ended.
using CloseHandler = std::function<void()>;
// Given the window's CloseHandler once the window exists (from whichever thread made it).
using OpenedHandler = std::function<void(CloseHandler)>;

DialogAnswer RunDialog(const DialogRequest& request, const OpenedHandler& opened = {});

// The helper program's way, which RunDialog takes in a process without a QApplication.
DialogAnswer RunDialogInHelper(const DialogRequest& request, const OpenedHandler& opened);

}  // namespace Velna::Dlg
