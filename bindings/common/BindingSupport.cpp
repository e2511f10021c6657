/*
 * Cuts printable text out of a byte array and passes a caller's text to the SDK log, for the
 * bindings to share.
 */
#include "bindings/common/BindingSupport.h"

#include "eidErrors.h"

namespace Velna {
namespace binding {

std::string StringAt(const QUARN_ByteArray& bytes, unsigned long ulOffset, unsigned long ulLength) {
    const unsigned long size = bytes.Size();
    if (ulOffset >= size)
        throw QUARN_ExParamRange();
    unsigned long end = size;
    // Comparing with the space left avoids a sum that could wrap: with size 10, offset 8 and
    // length 5, 5 < 2 fails and the end stays 10.
    if (ulLength != 0xFFFFFFFFul && ulLength < size - ulOffset)
        end = ulOffset + ulLength;
    const unsigned char* data = bytes.GetBytes();
    while (end > ulOffset && data[end - 1] == 0)
        --end;
    std::string text(reinterpret_cast<const char*>(data + ulOffset), end - ulOffset);
    // Bytes "AB", 0, "C", 0, 0 were trimmed to "AB", 0, "C" and give "AB" here.
    return text.substr(0, text.find('\0'));
}

void LogText(QUARN_LogLevel level, const char* moduleName, const char* message) {
    QUARN_LOG(level, moduleName, "%s", message ? message : "");
}

}  // namespace binding
}  // namespace Velna
