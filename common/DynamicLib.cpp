/*
 * Keeps one dlopen handle: Open drops the former handle before loading, so after a failed Open the
 * object is empty and GetAddress returns null.
 */
#include "common/DynamicLib.h"

#include <dlfcn.h>

namespace Velna {

CDynamicLib::CDynamicLib() : m_module(nullptr) {}

CDynamicLib::~CDynamicLib() { Close(); }

tErrorCode CDynamicLib::Open(const std::string& path) {
    Close();
    m_module = PlatformOpen(path);
    return m_module == nullptr ? VELNA_CANT_LOAD_LIB : VELNA_OK;
}

void* CDynamicLib::GetAddress(const std::string& name) {
    // On Linux a null handle would make dlsym search the whole process and perhaps find a
    // stranger's symbol.
    return m_module == nullptr ? nullptr : PlatformGetAddress(name);
}

void CDynamicLib::Close() { m_module = nullptr; }

// RTLD_NOW makes an unresolved function fail here rather than at its first call.
void* CDynamicLib::PlatformOpen(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* CDynamicLib::PlatformGetAddress(const std::string& name) { return dlsym(m_module, name.c_str()); }

void CDynamicLib::PlatformClose() {
    if (m_module != nullptr)
        dlclose(m_module);
    m_module = nullptr;
}

}  // namespace Velna
