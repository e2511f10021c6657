// The windows inside this process, for a host that runs a QApplication (the desktop program). They
// live in a library of their own with Qt Widgets (jurn-dlgswin32-widgets), which this library opens
// only in a process that has Qt Widgets loaded already: every other host (a browser, a mail
// program, ssh, the Java machine) gets no Qt, OpenGL or X11 library from us, and its dialogs come
// from the helper program.
#pragma once

#include "dialogs/dialogrunner.h"

namespace Velna::Dlg {

// What the windows' library offers; it hands out one static table.
struct InProcessWindows {
    // True when the process has a QApplication whose GUI thread can show the windows.
    bool (*hasWidgetApplication)();
    // True on the GUI thread of the process's Qt application.
    bool (*onGuiThread)();
    DialogAnswer (*runOnGuiThread)(const DialogRequest& request, const OpenedHandler& opened);
};

// The windows' library's one exported function, looked up by this name.
using InProcessWindowsEntry = const InProcessWindows* (*)();
constexpr const char* kInProcessWindowsEntry = "JurnDlgInProcessWindows";

// The windows' library's table when this process has Qt Widgets loaded (the library is opened on
// the first such call and stays); null in any other process, and when the library cannot be
// opened (the helper program then shows the dialogs).
const InProcessWindows* InProcessWindowsOfHost();

}  // namespace Velna::Dlg
