// Windows inside this process, on the GUI thread of its QApplication (see guithreadrunner.cpp).
#pragma once

#include <chrono>

#include "dialogs/dialogrunner.h"
#include "dialogs/guithread.h"

namespace Velna::Dlg {

// How long a call from another thread waits for the GUI thread to take up its dialog. A GUI thread
// that does not within this time runs no event loop, or waits for the caller: the helper program
// shows the dialog instead.
constexpr std::chrono::milliseconds kGuiThreadPickup{5000};

DialogAnswer RunDialogOnGuiThread(const DialogRequest& request, const OpenedHandler& opened,
                                  std::chrono::milliseconds pickup = kGuiThreadPickup);

// True when this process has a QApplication whose GUI thread can show the windows.
bool HasWidgetApplication();

}  // namespace Velna::Dlg
