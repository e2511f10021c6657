// CDynamicLib: loads a shared library by path and looks up its functions. A library loaded this
// way stays loaded until the process ends, also after Close or destruction, so that function
// addresses handed out earlier stay valid.
#ifndef JURN_COMMON_DYNAMICLIB_H
#define JURN_COMMON_DYNAMICLIB_H

#include "common/eidErrors.h"

#include <string>

namespace Velna {

class CDynamicLib {
public:
    CDynamicLib();
    CDynamicLib(const CDynamicLib&) = delete;
    CDynamicLib& operator=(const CDynamicLib&) = delete;
    ~CDynamicLib();

    // VELNA_OK, or VELNA_CANT_LOAD_LIB when the library cannot be loaded (nothing is raised).
    tErrorCode Open(const std::string& path);
    // The address of an exported symbol, or null.
    void* GetAddress(const std::string& name);
    void Close();

private:
    void* PlatformOpen(const std::string& path);
    void* PlatformGetAddress(const std::string& name);
    // Unloads the library; deliberately not called by Close (see above).
    void PlatformClose();

    void* m_module;
};

}  // namespace Velna

#endif
