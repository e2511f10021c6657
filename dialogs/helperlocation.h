// Where the helper program is: beside this library, found through the library's own path (never
// through PATH, which the calling process's environment could point anywhere).
#pragma once

#include <string>

namespace Velna::Dlg {

constexpr const char* kHelperProgramName = "jurn-dlgswin32-helper";

// The helper's full path, or empty when the library cannot tell where it was loaded from.
std::string HelperProgramPath();

// True when a window could reach a screen: an X11 or Wayland display, or a Qt platform chosen
// explicitly (QT_QPA_PLATFORM).
bool DisplayAvailable();

}  // namespace Velna::Dlg
