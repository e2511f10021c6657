/*
 * Carries text lists across the JNI border: a null-terminated C list becomes a Java String array,
 * and a Java array of paths becomes copies that the list object owns, with a null-terminated
 * pointer table over them.
 */
#include "bindings/java/native/JavaRuntime.h"

namespace Velna {
namespace binding {

jobjectArray JavaStringArray(JNIEnv* env, const char* const* texts) {
    jsize count = 0;
    while (texts && texts[count])
        ++count;
    jclass stringType = env->FindClass("java/lang/String");
    if (!stringType)
        return nullptr;
    jobjectArray array = env->NewObjectArray(count, stringType, nullptr);
    for (jsize i = 0; array && i < count; ++i) {
        jstring text = env->NewStringUTF(texts[i]);
        if (!text)
            return nullptr;
        env->SetObjectArrayElement(array, i, text);
        // Dropped on each turn, so that a long list does not fill the local reference table.
        env->DeleteLocalRef(text);
    }
    return array;
}

bool JavaPathList::Take(JNIEnv* env, jobjectArray array) {
    m_array = array != nullptr;
    if (!array)
        return true;
    const jsize count = env->GetArrayLength(array);
    m_texts.reserve(count);
    for (jsize i = 0; i < count; ++i) {
        jstring element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (!element) {
            // An empty path holds the place of a null element, so later paths keep their index.
            m_texts.emplace_back();
            continue;
        }
        const char* chars = env->GetStringUTFChars(element, nullptr);
        if (!chars) {
            env->DeleteLocalRef(element);
            return false;
        }
        m_texts.emplace_back(chars);
        env->ReleaseStringUTFChars(element, chars);
        env->DeleteLocalRef(element);
    }
    // Pointers are taken only once every text is stored: a vector that grows moves its strings,
    // which can invalidate earlier c_str() results.
    for (const std::string& text : m_texts)
        m_pointers.push_back(text.c_str());
    m_pointers.push_back(nullptr);
    return true;
}

}  // namespace binding
}  // namespace Velna
