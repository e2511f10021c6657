// The Java side of jurn-libj's native layer: SDK failures raised as the binding's Java exceptions,
// Java arrays in and out, and the card-event forwarder with its records.
#ifndef JURN_BINDINGS_JAVA_JAVARUNTIME_H
#define JURN_BINDINGS_JAVA_JAVARUNTIME_H

#include <jni.h>

#include <string>
#include <vector>

#include "bindings/common/BindingSupport.h"

namespace Velna {
namespace binding {

// Raises the Java exception of an SDK exception: a class of its own for the codes that have one,
// JURN_Exception with the code for every other; either with the SDK exception's file and message.
void ThrowJavaException(JNIEnv* env, const QUARN_Exception& raised);
// Raises java.lang.Exception with the text of a C++ standard exception.
void ThrowJavaStandardException(JNIEnv* env, const char* text);

// A new String array of a null-terminated list of texts; null (with a Java error pending) on failure.
jobjectArray JavaStringArray(JNIEnv* env, const char* const* texts);

// The paths of a Java String array, copied for the duration of one call.
class JavaPathList {
public:
    JavaPathList() = default;
    JavaPathList(const JavaPathList&) = delete;
    JavaPathList& operator=(const JavaPathList&) = delete;
    // False when the Java machine could not give a String's characters (its error is then pending).
    // A null array gives no list; a null element an empty path.
    bool Take(JNIEnv* env, jobjectArray array);
    const char** Paths() { return m_array ? m_pointers.data() : nullptr; }
    unsigned int Count() const { return static_cast<unsigned int>(m_texts.size()); }

private:
    bool m_array = false;
    std::vector<std::string> m_texts;
    std::vector<const char*> m_pointers;
};

void RememberJavaMachine(JNIEnv* env);
void ForgetEventRecord(unsigned long handle);
void ForgetAllEventRecords();

}  // namespace binding
}  // namespace Velna

// The forwarder registered with the SDK for every Java card-event registration: it calls
// zq.hoxan.eid.JURN_ReaderContext.doJavaCallBack(id, result, state) on the event thread, attached to
// the Java machine for that call only.
extern "C" __attribute__((visibility("default"))) void SetEventCallback_WrapperCpp(long lRet, unsigned long ulState,
                                                                                   void* pvRef);

#endif
