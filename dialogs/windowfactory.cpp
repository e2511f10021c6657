/*
 * Maps a request's kind to the dialog class that shows it, builds that dialog from the same
 * request and hands its ownership to the caller.
 */
#include "dialogs/windowfactory.h"

#include "dialogs/dlgwndaskpin.h"
#include "dialogs/dlgwndaskpins.h"
#include "dialogs/dlgwndbadpin.h"
#include "dialogs/dlgwndpinpadinfo.h"

namespace Velna::Dlg {

std::unique_ptr<Win32Dialog> CreateDialogWindow(const DialogRequest& request) {
    switch (request.kind) {
    case DialogKind::AskPin:
        return std::make_unique<dlgWndAskPIN>(request);
    case DialogKind::AskPins:
        return std::make_unique<dlgWndAskPINs>(request);
    case DialogKind::BadPin:
        return std::make_unique<dlgWndBadPIN>(request);
    case DialogKind::PinpadInfo:
        return std::make_unique<dlgWndPinpadInfo>(request);
    }
    // Reached when kind matches none of the four cases; the caller then gets null and has no
    // window to show.
    return nullptr;
}

}  // namespace Velna::Dlg
