// The card-event records of jurn-libj. Each registration made from Java has one record (the Java
// machine, the caller's callback id, the SDK's handle), kept in registration order in one list that
// one mutex guards. The SDK's StopEventCallback (when it returns true) and releaseSDK return only
// once no callback of theirs runs any more, so a record is freed right after them: no event thread
// can still hold it. A stop that returns false leaves its record to the release.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "bindings/java/native/JavaRuntime.h"

namespace Velna {
namespace binding {

namespace {

struct EventCallbackRef {
    JavaVM* machine;
    int32_t callbackId;
    std::atomic<uint32_t> handle{0xFFFFFFFFu};
};

std::mutex g_recordsMutex;
std::vector<std::unique_ptr<EventCallbackRef>> EventCallbackRefs;
std::atomic<JavaVM*> g_machine{nullptr};
// The class and method the forwarder calls, found once from a Java thread: an event thread attached
// by us would look classes up in the system class loader only.
std::atomic<jclass> g_readerClass{nullptr};
std::atomic<jmethodID> g_callbackMethod{nullptr};

}  // namespace

void RememberJavaMachine(JNIEnv* env) {
    JavaVM* machine = nullptr;
    if (env->GetJavaVM(&machine) == JNI_OK)
        g_machine = machine;
    if (g_callbackMethod)
        return;
    jclass type = env->FindClass("zq/hoxan/eid/JURN_ReaderContext");
    jmethodID method = type ? env->GetStaticMethodID(type, "doJavaCallBack", "(IJJ)V") : nullptr;
    if (!method) {
        env->ExceptionClear();
        return;
    }
    g_readerClass = static_cast<jclass>(env->NewGlobalRef(type));
    g_callbackMethod = method;
}

unsigned long RegisterEventCallback(QUARN_ReaderContext& reader, int callbackId) {
    EventCallbackRef* record;
    {
        std::lock_guard<std::mutex> lock(g_recordsMutex);
        EventCallbackRefs.push_back(std::make_unique<EventCallbackRef>());
        record = EventCallbackRefs.back().get();
        record->machine = g_machine;
        record->callbackId = callbackId;
    }
    // A failed registration leaves its record (handle 0xFFFFFFFF) until releaseSDK.
    const unsigned long handle = reader.SetEventCallback(SetEventCallback_WrapperCpp, record);
    record->handle = static_cast<uint32_t>(handle);
    return handle;
}

void ForgetEventRecord(unsigned long handle) {
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    for (auto it = EventCallbackRefs.begin(); it != EventCallbackRefs.end(); ++it) {
        if ((*it)->handle == static_cast<uint32_t>(handle)) {
            EventCallbackRefs.erase(it);
            return;
        }
    }
}

void ForgetAllEventRecords() {
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    while (!EventCallbackRefs.empty())
        EventCallbackRefs.pop_back();
}

}  // namespace binding
}  // namespace Velna

extern "C" void SetEventCallback_WrapperCpp(long lRet, unsigned long ulState, void* pvRef) {
    auto* record = static_cast<Velna::binding::EventCallbackRef*>(pvRef);
    if (!record || !record->machine)
        return;
    JavaVM* machine = record->machine;
    JNIEnv* env = nullptr;
    if (machine->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env)
        return;
    jclass type = Velna::binding::g_readerClass;
    jmethodID method = Velna::binding::g_callbackMethod;
    if (type && method) {
        env->CallStaticVoidMethod(type, method, jint(record->callbackId), jlong(lRet),
                                  jlong(static_cast<uint32_t>(ulState)));
    }
    // doJavaCallBack reports what the caller's callback throws; anything still pending stops here.
    if (env->ExceptionCheck())
        env->ExceptionClear();
    machine->DetachCurrentThread();
}
