#include <cstdint>

#include "bindings/java/native/JavaRuntime.h"
#include "eidErrors.h"

namespace Velna {
namespace binding {

namespace {

// The SDK codes whose Java exception has a class of its own (made without argument).
const char* OwnClassOf(int32_t code) {
    switch (code) {
    case VELNA_ERR_PARAM_RANGE:
        return "zq/hoxan/eid/JURN_ExParamRange";
    case VELNA_ERR_BAD_USAGE:
        return "zq/hoxan/eid/JURN_ExBadUsage";
    case VELNA_ERR_NOT_SUPPORTED:
        return "zq/hoxan/eid/JURN_ExCmdNotSupported";
    case VELNA_ERR_NO_CARD:
        return "zq/hoxan/eid/JURN_ExNoCardPresent";
    case VELNA_ERR_CMD_NOT_ALLOWED:
        return "zq/hoxan/eid/JURN_ExCmdNotAllowed";
    case VELNA_ERR_NO_READER:
        return "zq/hoxan/eid/JURN_ExNoReader";
    case VELNA_ERR_UNKNOWN:
        return "zq/hoxan/eid/JURN_ExUnknown";
    case VELNA_ERR_CARDTYPE_UNKNOWN:
        return "zq/hoxan/eid/JURN_ExCardTypeUnknown";
    case VELNA_ERR_RELEASE_NEEDED:
        return "zq/hoxan/eid/JURN_ExReleaseNeeded";
    case VELNA_ERR_BAD_TRANSACTION:
        return "zq/hoxan/eid/JURN_ExBadTransaction";
    case VELNA_ERR_CERT_NOROOT:
        return "zq/hoxan/eid/JURN_ExCertNoRoot";
    // The SDK's own exceptions, each with a code of its own.
    case VELNA_ERR_CARD_CHANGED:
        return "zq/hoxan/eid/JURN_ExCardChanged";
    case VELNA_ERR_READERSET_CHANGED:
        return "zq/hoxan/eid/JURN_ExReaderSetChanged";
    case VELNA_ERR_CARD_BAD_TYPE:
        return "zq/hoxan/eid/JURN_ExCardBadType";
    case VELNA_ERR_CERT_NOISSUER:
        return "zq/hoxan/eid/JURN_ExCertNoIssuer";
    case VELNA_ERR_DOC_TYPE_UNKNOWN:
        return "zq/hoxan/eid/JURN_ExDocTypeUnknown";
    case VELNA_ERR_FILE_TYPE_UNKNOWN:
        return "zq/hoxan/eid/JURN_ExFileTypeUnknown";
    default:
        return nullptr;
    }
}

// The native exception behind a Java exception's proxy (JURN_Exception.getCPtr); null, with the Java
// machine's error pending, when it cannot be reached.
QUARN_Exception* NativeOf(JNIEnv* env, jobject exception) {
    jclass base = env->FindClass("zq/hoxan/eid/JURN_Exception");
    if (!base)
        return nullptr;
    jmethodID getCPtr = env->GetStaticMethodID(base, "getCPtr", "(Lzq/hoxan/eid/JURN_Exception;)J");
    if (!getCPtr)
        return nullptr;
    const jlong address = env->CallStaticLongMethod(base, getCPtr, exception);
    if (env->ExceptionCheck())
        return nullptr;
    return reinterpret_cast<QUARN_Exception*>(static_cast<intptr_t>(address));
}

}  // namespace

void ThrowJavaException(JNIEnv* env, const QUARN_Exception& raised) {
    const int32_t code = static_cast<int32_t>(raised.GetError());
    const char* own = OwnClassOf(code);
    // A failed look-up leaves the Java machine's own error pending, which is then what the caller sees.
    // The security object's errors: one class that keeps its code, as QUARN_ExSOD does.
    jclass type = env->FindClass(own                        ? own
                                 : VELNA_IS_SOD_ERROR(code) ? "zq/hoxan/eid/JURN_ExSOD"
                                                            : "zq/hoxan/eid/JURN_Exception");
    if (!type)
        return;
    jmethodID constructor = env->GetMethodID(type, "<init>", own ? "()V" : "(I)V");
    if (!constructor)
        return;
    jobject exception = own ? env->NewObject(type, constructor) : env->NewObject(type, constructor, jint(code));
    if (!exception)
        return;
    // Made from the code alone, the Java exception's native one takes the raised one's file and
    // message (its class's own fields: the classes below it add none).
    QUARN_Exception* native = NativeOf(env, exception);
    if (!native)
        return;
    *native = raised;
    env->Throw(static_cast<jthrowable>(exception));
}

void ThrowJavaStandardException(JNIEnv* env, const char* text) {
    jclass type = env->FindClass("java/lang/Exception");
    if (type)
        env->ThrowNew(type, text ? text : "");
}

}  // namespace binding
}  // namespace Velna
