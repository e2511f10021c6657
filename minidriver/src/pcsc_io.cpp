/*
 * Passes card requests on to pcsc-lite, converting the provider's handles and lengths to the
 * library's wider types and its result codes back to 32 bits. Calls that return a code give 0 for
 * success. Output lengths go in as the room available and come back as the bytes received, or as 0
 * when the call failed, so callers check the code first and then the length.
 */
#include "pcsc_io.h"

#include <reader.h>
#include <winscard.h>

#include <vector>

namespace mdrv::pcsc {
namespace {
std::uint32_t code(LONG rc) { return static_cast<std::uint32_t>(rc); }
SCARDHANDLE handle(std::uintptr_t card) { return static_cast<SCARDHANDLE>(card); }
}  // namespace

const void* sendPci(Protocol protocol) { return protocol == Protocol::T0 ? SCARD_PCI_T0 : SCARD_PCI_T1; }

std::uint32_t status(std::uintptr_t card, std::string& reader, Protocol& protocol) {
    // Zeroed and one byte longer than the library is told, so a name that fills all 256 bytes
    // still ends in a null.
    char name[257] = {};
    DWORD nameLength = sizeof(name) - 1;
    DWORD state = 0;
    DWORD active = 0;
    BYTE atr[MAX_ATR_SIZE];
    DWORD atrLength = sizeof(atr);
    LONG rc = SCardStatus(handle(card), name, &nameLength, &state, &active, atr, &atrLength);
    // On failure `reader` and `protocol` keep what the caller had in them.
    if (rc != SCARD_S_SUCCESS)
        return code(rc);
    reader.assign(name, nameLength > 0 && name[nameLength - 1] == '\0' ? nameLength - 1 : nameLength);
    reader = reader.c_str();  // a multi-string: the first name only
    protocol = active == SCARD_PROTOCOL_T0 ? Protocol::T0 : Protocol::T1;
    return 0;
}

std::uint32_t transmit(std::uintptr_t card, const void* pci, const std::uint8_t* command, std::size_t commandLength,
                       std::uint8_t* answer, std::size_t& answerLength) {
    DWORD length = static_cast<DWORD>(answerLength);
    LONG rc = SCardTransmit(handle(card), static_cast<const SCARD_IO_REQUEST*>(pci), command,
                            static_cast<DWORD>(commandLength), nullptr, answer, &length);
    // An answer reported as longer than the room counts as empty, so callers can index back from
    // the end without leaving their buffer.
    answerLength = rc == SCARD_S_SUCCESS && length <= answerLength ? length : 0;
    return code(rc);
}

std::uint32_t reconnectWithReset(std::uintptr_t card, Protocol& protocol) {
    DWORD active = 0;
    LONG rc = SCardReconnect(handle(card), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0, SCARD_RESET_CARD, &active);
    // `protocol` changes only when the reconnection succeeded.
    if (rc == SCARD_S_SUCCESS)
        protocol = active == SCARD_PROTOCOL_T0 ? Protocol::T0 : Protocol::T1;
    return code(rc);
}

std::uint32_t beginTransaction(std::uintptr_t card) { return code(SCardBeginTransaction(handle(card))); }

std::uint32_t control(std::uintptr_t card, std::uint32_t controlCode, const std::uint8_t* input,
                      std::size_t inputLength, std::uint8_t* output, std::size_t& outputLength) {
    DWORD length = 0;
    LONG rc = SCardControl(handle(card), controlCode, input, static_cast<DWORD>(inputLength), output,
                           static_cast<DWORD>(outputLength), &length);
    outputLength = rc == SCARD_S_SUCCESS && length <= outputLength ? length : 0;
    return code(rc);
}

std::uint32_t controlCode(std::uint32_t function) { return static_cast<std::uint32_t>(SCARD_CTL_CODE(function)); }

}  // namespace mdrv::pcsc
