#include "dialogs/dialogrunner.h"

#include <QApplication>

namespace Velna::Dlg {

bool HasWidgetApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

DialogAnswer RunDialog(const DialogRequest& request, const OpenedHandler& opened) {
    // Widgets need a QApplication; a process without one (or with a non-widget Qt application) is
    // never given one by us: the helper shows the window instead.
    if (HasWidgetApplication())
        return RunDialogOnGuiThread(request, opened);
    return RunDialogInHelper(request, opened);
}

}  // namespace Velna::Dlg
