// The entry of the in-process windows' library (see inprocesswindows.h).
#include "dialogs/dialogs.h"
#include "dialogs/guithreadrunner.h"
#include "dialogs/inprocesswindows.h"

namespace {

using namespace Velna::Dlg;

const InProcessWindows kWindows{
    &HasWidgetApplication,
    &OnGuiThread,
    [](const DialogRequest& request, const OpenedHandler& opened) { return RunDialogOnGuiThread(request, opened); },
};

}  // namespace

extern "C" DLGS_EXPORT const InProcessWindows* JurnDlgInProcessWindows() { return &kWindows; }
