#pragma once
// The minidriver's only door to pcsc-lite. pcsc-lite's own DWORD and LONG are `unsigned long` and
// `long` (64 bits on LP64) and its status codes are macros, so they stay inside pcsc_io.cpp; this
// side speaks fixed-width numbers and the provider's pointer-sized handles.
#include <cstddef>
#include <cstdint>
#include <string>

namespace mdrv::pcsc {

enum class Protocol { T0, T1 };

// The protocol control information to transmit with.
const void* sendPci(Protocol protocol);

// The reader's name and the card's protocol (anything but T=0 counts as T=1).
std::uint32_t status(std::uintptr_t card, std::string& reader, Protocol& protocol);

// One command; `answerLength` holds the room in `answer` and receives the answer's length.
std::uint32_t transmit(std::uintptr_t card, const void* pci, const std::uint8_t* command, std::size_t commandLength,
                       std::uint8_t* answer, std::size_t& answerLength);

// Resets the card and connects again (shared, T=0 preferred); `protocol` receives the one in use.
std::uint32_t reconnectWithReset(std::uintptr_t card, Protocol& protocol);
std::uint32_t beginTransaction(std::uintptr_t card);

// A reader control request; `outputLength` holds the room in `output` and receives the length.
std::uint32_t control(std::uintptr_t card, std::uint32_t code, const std::uint8_t* input, std::size_t inputLength,
                      std::uint8_t* output, std::size_t& outputLength);

// A control code of a reader request: pcsc-lite's SCARD_CTL_CODE.
std::uint32_t controlCode(std::uint32_t function);

}  // namespace mdrv::pcsc
