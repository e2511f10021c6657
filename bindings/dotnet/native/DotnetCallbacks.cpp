// The callback slots of jurn-libcs, and the one question about error codes that the assembly asks
// of the headers. Each slot is one pointer, written by its registration and read without a lock: a
// registration that races with a call is seen wholly or not at all. The binding
// keeps no record per card-event registration: the assembly's reference travels to the forwarder as
// it was given, and stays the assembly's to keep alive until it stopped the registration.
#include <atomic>

#include "bindings/dotnet/native/DotnetRuntime.h"

namespace {

std::atomic<JurnExceptionCallback> g_exception{nullptr};
// The SDK exception that this thread is reporting, while the exception callback runs.
thread_local const Velna::QUARN_Exception* t_reported = nullptr;
std::atomic<JurnStringArrayCallback> g_stringArray{nullptr};
std::atomic<JurnEventCallback> g_event{nullptr};

void EventCallbackForwarder(long lRet, unsigned long ulState, void* pvRef) {
    if (JurnEventCallback callback = g_event.load())
        callback(static_cast<int32_t>(lRet), static_cast<uint32_t>(ulState), pvRef);
}

}  // namespace

extern "C" void SWIGRegisterStringCallback_jurnlib_dotNet(JurnStringCallback callback);

void CustomExceptionRegisterCallback(JurnExceptionCallback callback) { g_exception = callback; }
void CUSTOM_RegisterStringArrayCallback(JurnStringArrayCallback callback) { g_stringArray = callback; }
void CUSTOM_RegisterSetEventCallback(JurnEventCallback callback) { g_event = callback; }
void SWIG_RegisterStringCallback(JurnStringCallback callback) { SWIGRegisterStringCallback_jurnlib_dotNet(callback); }
int32_t CUSTOM_IsSecurityObjectError(int32_t errorCode) { return VELNA_IS_SOD_ERROR(errorCode) ? 1 : 0; }
void CUSTOM_CopyReportedException(void* exception) {
    if (exception != nullptr && t_reported != nullptr)
        *static_cast<Velna::QUARN_Exception*>(exception) = *t_reported;
}

namespace Velna {
namespace binding {

void ReportDotnetException(const QUARN_Exception& raised) {
    JurnExceptionCallback callback = g_exception.load();
    if (!callback)
        return;
    const QUARN_Exception* outer = t_reported;
    t_reported = &raised;
    callback(static_cast<int32_t>(raised.GetError()));
    t_reported = outer;
}

void* DotnetStringArray(const char* const* texts) {
    int32_t count = 0;
    while (texts && texts[count])
        ++count;
    JurnStringArrayCallback callback = g_stringArray.load();
    return callback ? callback(texts, count) : nullptr;
}

unsigned long RegisterEventCallback(QUARN_ReaderContext& reader, void* reference) {
    return reader.SetEventCallback(EventCallbackForwarder, reference);
}

}  // namespace binding
}  // namespace Velna
