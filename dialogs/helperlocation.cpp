/*
 * Builds paths to files that lie in the same folder as the library this code was loaded from, and
 * tells from the environment whether a display is configured.
 */
#include "dialogs/helperlocation.h"

#include <cstdlib>
#include <dlfcn.h>

namespace Velna::Dlg {
namespace {

// A variable set to an empty string counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

std::string PathBesideThisLibrary(const char* name) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PathBesideThisLibrary), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    std::string library(info.dli_fname);
    const size_t slash = library.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // The slash is kept: "/opt/x/libdlg.so" gives "/opt/x/" plus the name.
    return library.substr(0, slash + 1) + name;
}

std::string HelperProgramPath() { return PathBesideThisLibrary(kHelperProgramName); }

bool DisplayAvailable() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

}  // namespace Velna::Dlg
