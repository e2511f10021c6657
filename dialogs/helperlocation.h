// Where the helper program and the in-process windows' library are: beside this library, found
// through the library's own path (never through PATH or the loader's search, which the calling
// process's environment could point anywhere).
#pragma once

#include <string>

namespace Velna::Dlg {

constexpr const char* kHelperProgramName = "jurn-dlgswin32-helper";

// The full path of a file in this library's folder, or empty when the library cannot tell where it
// was loaded from.
std::string PathBesideThisLibrary(const char* name);

// The helper's full path, or empty as above.
std::string HelperProgramPath();

// True when a window could reach a screen: an X11 or Wayland display, or a Qt platform chosen
// explicitly (QT_QPA_PLATFORM).
bool DisplayAvailable();

}  // namespace Velna::Dlg
