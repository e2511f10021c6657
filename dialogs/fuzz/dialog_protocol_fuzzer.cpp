// Every message the library or the helper might receive: decoding must refuse what is malformed
// without reading past the input, and what decodes must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dialogs/helperprotocol.h"

using namespace Velna::Dlg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SecureBytes payload(data, data + size);
    DialogRequest request;
    if (DecodeRequest(payload, request) && EncodeRequest(request) != payload)
        std::abort();
    DialogAnswer answer;
    if (DecodeAnswer(payload, answer) && EncodeAnswer(answer) != payload)
        std::abort();
    MessageType type;
    PeekMessageType(payload, type);
    return 0;
}
