// The managed side of jurn-libcs: the callbacks the .NET assembly registers before any other call,
// through which SDK errors, text lists and card events reach it.
#ifndef JURN_BINDINGS_DOTNET_DOTNETRUNTIME_H
#define JURN_BINDINGS_DOTNET_DOTNETRUNTIME_H

#include <cstdint>

#include "bindings/common/BindingSupport.h"
#include "eidErrors.h"

namespace Velna {
namespace binding {

// Calls the registered exception callback with the exception's code (nothing when none is
// registered); while it runs, CUSTOM_CopyReportedException gives the exception to the one the
// assembly makes for the code.
void ReportDotnetException(const QUARN_Exception& raised);
// The string-array callback's value for a null-terminated list; 0 when no callback is registered.
void* DotnetStringArray(const char* const* texts);

}  // namespace binding
}  // namespace Velna

#define JURN_DOTNET_EXPORT extern "C" __attribute__((visibility("default")))
typedef void (*JurnExceptionCallback)(int32_t errorCode);
typedef void* (*JurnStringArrayCallback)(const char* const* texts, int32_t count);
typedef void (*JurnEventCallback)(int32_t result, uint32_t state, void* reference);
typedef void* (*JurnStringCallback)(const char* text);

JURN_DOTNET_EXPORT void CustomExceptionRegisterCallback(JurnExceptionCallback callback);
JURN_DOTNET_EXPORT void CUSTOM_RegisterStringArrayCallback(JurnStringArrayCallback callback);
JURN_DOTNET_EXPORT void CUSTOM_RegisterSetEventCallback(JurnEventCallback callback);
// Non-zero for a code of the security object's errors, which the assembly raises as JURN_ExSOD (the
// range is the headers' one, not written out again in the assembly).
JURN_DOTNET_EXPORT int32_t CUSTOM_IsSecurityObjectError(int32_t errorCode);
// Called by the assembly's exception callback: the native exception of the managed one it made for
// the code takes the code, file and message of the SDK exception being reported on this thread
// (nothing outside a report).
JURN_DOTNET_EXPORT void CUSTOM_CopyReportedException(void* exception);
// SWIG names its own string registration after the module; this is the name the assembly's
// contract gives it.
JURN_DOTNET_EXPORT void SWIG_RegisterStringCallback(JurnStringCallback callback);

#endif
