// What the Java and .NET bindings add to the SDK they are built from: the text of a stretch of a
// byte array, and the registration of the binding's own card-event forwarder (each binding
// defines RegisterEventCallback for its runtime).
#ifndef JURN_BINDINGS_BINDINGSUPPORT_H
#define JURN_BINDINGS_BINDINGSUPPORT_H

#include <string>

#include "eidlib.h"

namespace Velna {
namespace binding {

// The bytes from ulOffset on (ulLength of them, or up to the end when ulLength is 0xFFFFFFFF or reaches
// past it), without trailing zero bytes, up to the first zero byte left. An offset at or past the end
// raises QUARN_ExParamRange.
std::string StringAt(const QUARN_ByteArray& bytes, unsigned long ulOffset, unsigned long ulLength);

// Registers the binding's forwarder for the reader's card events under the caller's callback id (Java)
// or reference (.NET); returns the SDK's registration handle.
unsigned long RegisterEventCallback(QUARN_ReaderContext& reader, int callbackId);
unsigned long RegisterEventCallback(QUARN_ReaderContext& reader, void* reference);

// QUARN_LOG with the caller's text written as it is, never read as a format.
void LogText(QUARN_LogLevel level, const char* moduleName, const char* message);

}  // namespace binding
}  // namespace Velna

#endif
