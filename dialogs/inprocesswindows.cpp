#include "dialogs/inprocesswindows.h"

#include <dlfcn.h>
#include <mutex>
#include <string>

#include "common/DynamicLib.h"
#include "dialogs/dlglog.h"
#include "dialogs/helperlocation.h"

namespace Velna::Dlg {
namespace {

// Both names come from the build: the windows' library's file name, and the name under which the
// loader knows the Qt Widgets library that it links.
constexpr const char* kWindowsLibrary = JURN_DLG_WINDOWS_LIBRARY;
constexpr const char* kQtWidgets = JURN_QT_WIDGETS_SONAME;

bool QtWidgetsLoaded() {
    // RTLD_NOLOAD only looks: it loads nothing, and finds the library only when it is in the
    // process already.
    void* widgets = ::dlopen(kQtWidgets, RTLD_LAZY | RTLD_NOLOAD);
    if (widgets == nullptr)
        return false;
    ::dlclose(widgets);  // the look took a reference
    return true;
}

const InProcessWindows* OpenWindowsLibrary() {
    const std::string path = PathBesideThisLibrary(kWindowsLibrary);
    if (path.empty())
        return nullptr;
    // CDynamicLib never unloads what it opened: windows, their Qt objects and the posted events that
    // reach them may live as long as the process.
    CDynamicLib library;
    if (library.Open(path) != VELNA_OK) {
        const char* error = ::dlerror();  // the loader's reason for the failed open, on this thread
        DlgLog(DlgLogLevel::Warning, "  --> in-process windows unavailable (%s): the helper program shows them",
               error != nullptr ? error : path.c_str());
        return nullptr;
    }
    const auto entry = reinterpret_cast<InProcessWindowsEntry>(library.GetAddress(kInProcessWindowsEntry));
    if (entry == nullptr) {
        DlgLog(DlgLogLevel::Warning, "  --> %s has no %s: the helper program shows the windows", path.c_str(),
               kInProcessWindowsEntry);
        return nullptr;
    }
    return entry();
}

}  // namespace

const InProcessWindows* InProcessWindowsOfHost() {
    static std::mutex mutex;
    static const InProcessWindows* windows = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // A host may load Qt Widgets after an earlier dialog: only a library found is remembered.
    if (windows == nullptr && QtWidgetsLoaded())
        windows = OpenWindowsLibrary();
    return windows;
}

}  // namespace Velna::Dlg
