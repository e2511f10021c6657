// Shows a dialog window and waits for its answer, wherever the window can live: on the GUI thread
// of this process's QApplication, or in the helper program when there is none.
#pragma once

#include <chrono>
#include <functional>

#include "dialogs/dialogrequest.h"

namespace Velna::Dlg {

// Ends an open window from any thread, as if the user had dismissed it; harmless once it ended.
using CloseHandler = std::function<void()>;
// Given the window's CloseHandler once the window exists (from whichever thread made it).
using OpenedHandler = std::function<void(CloseHandler)>;

DialogAnswer RunDialog(const DialogRequest& request, const OpenedHandler& opened = {});

// How long a call from another thread waits for the GUI thread to take up its dialog. A GUI thread
// that does not within this time runs no event loop, or waits for the caller: the helper program
// shows the dialog instead.
constexpr std::chrono::milliseconds kGuiThreadPickup{5000};

// The two ways, chosen by RunDialog.
DialogAnswer RunDialogOnGuiThread(const DialogRequest& request, const OpenedHandler& opened,
                                  std::chrono::milliseconds pickup = kGuiThreadPickup);
DialogAnswer RunDialogInHelper(const DialogRequest& request, const OpenedHandler& opened);

// True when this process has a QApplication whose GUI thread can show the windows.
bool HasWidgetApplication();

}  // namespace Velna::Dlg
