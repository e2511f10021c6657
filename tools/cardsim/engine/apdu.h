#pragma once
// Command and response APDUs (ISO 7816-4, short lengths only) and the status words the engine uses.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/bytes.h"

namespace cardsim {

enum class Protocol { T0, T1 };

struct CommandApdu {
    std::uint8_t cla = 0;
    std::uint8_t ins = 0;
    std::uint8_t p1 = 0;
    std::uint8_t p2 = 0;
    Bytes data;
    // Expected response length, 1..256 (a coded 00 is 256); empty when the command carries no Le.
    std::optional<std::size_t> le;

    // nullopt when the bytes are no well-formed short APDU (the card answers 67 00).
    static std::optional<CommandApdu> parse(const Bytes& raw);
};

struct Response {
    Bytes data;
    std::uint16_t sw = 0x9000;
    // Handlers that already applied Le themselves (READ BINARY, GET RESPONSE) set this so that the
    // engine sends the answer unchanged instead of shaping it by Le and protocol.
    bool final = false;

    static Response status(std::uint16_t sw) { return Response{{}, sw, false}; }
    static Response ok(Bytes data = {}) { return Response{std::move(data), 0x9000, false}; }
    Bytes encode() const;
};

namespace sw {
constexpr std::uint16_t kOk = 0x9000;
constexpr std::uint16_t kEndOfFile = 0x6282;
constexpr std::uint16_t kWrongLength = 0x6700;
constexpr std::uint16_t kSecurityNotSatisfied = 0x6982;
constexpr std::uint16_t kAuthBlocked = 0x6983;
constexpr std::uint16_t kConditionsNotSatisfied = 0x6985;
constexpr std::uint16_t kCommandNotAllowed = 0x6986;  // also: no current EF
constexpr std::uint16_t kWrongData = 0x6A80;
constexpr std::uint16_t kFileNotFound = 0x6A82;
constexpr std::uint16_t kIncorrectP1P2 = 0x6A86;
constexpr std::uint16_t kReferenceNotFound = 0x6A88;
constexpr std::uint16_t kWrongP1P2 = 0x6B00;  // also: offset outside the EF
constexpr std::uint16_t kInsNotSupported = 0x6D00;
constexpr std::uint16_t kClaNotSupported = 0x6E00;
constexpr std::uint16_t kNoPreciseDiagnosis = 0x6F00;
inline std::uint16_t triesLeft(unsigned n) { return static_cast<std::uint16_t>(0x63C0 | (n & 0x0F)); }
}  // namespace sw

}  // namespace cardsim
