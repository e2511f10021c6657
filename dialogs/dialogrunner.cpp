#include "dialogs/dialogrunner.h"

#include "dialogs/inprocesswindows.h"

namespace Velna::Dlg {

DialogAnswer RunDialog(const DialogRequest& request, const OpenedHandler& opened) {
    // Widgets need a QApplication; a process without one (or with a non-widget Qt application) is
    // never given one by us: the helper shows the window instead.
    const InProcessWindows* windows = InProcessWindowsOfHost();
    if (windows != nullptr && windows->hasWidgetApplication())
        return windows->runOnGuiThread(request, opened);
    return RunDialogInHelper(request, opened);
}

}  // namespace Velna::Dlg
