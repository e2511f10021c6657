#pragma once
// The card commands of both chip families: each routine selects what it needs anew, sends its
// commands on the caller's card handle (the caller holds the card transaction) and judges the
// answers. Buffers handed to the caller come from the caller's allocator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "minidriver/card_module.h"

namespace mdrv {

enum CertKind : int { CERT_AUTH = 1, CERT_NONREP = 2, CERT_CA = 3, CERT_ROOTCA = 4 };
constexpr std::size_t kCertBufferSize = 3000;
constexpr std::size_t kPrkdfDefaultSize = 141;

// One card answer: the data and the status word.
struct Answer {
    std::vector<std::uint8_t> data;
    std::uint8_t sw1 = 0;
    std::uint8_t sw2 = 0;
    bool is9000() const { return sw1 == 0x90 && sw2 == 0x00; }
};

// Sends a command; the answer may hold up to `room` bytes with its status word. A transmission
// that fails (or an answer without a status word) gives a non-zero code.
md::DWORD transmitApdu(md::CARD_DATA* cardData, const std::vector<std::uint8_t>& command, std::size_t room,
                       Answer& answer);

md::DWORD selectApplet(md::CARD_DATA* cardData, bool recover = true);
void delayAndRecover(md::CARD_DATA* cardData, std::uint8_t sw1, std::uint8_t sw2, md::DWORD transmitted);

// READ BINARY of the current file from `offset`, at most `length` bytes into `buffer`.
md::DWORD readFile(md::CARD_DATA* cardData, std::size_t offset, std::size_t length, std::uint8_t* buffer,
                   std::size_t& read);

// The 8 serial-number bytes of the token information file.
md::DWORD readCardSerial(md::CARD_DATA* cardData, std::uint8_t* out, std::size_t size, std::size_t& length);
// Reads the serial number into the context unless it was read before.
md::DWORD ensureCardSerial(md::CARD_DATA* cardData);

// A certificate file: with `data` null only its size (3000) and the card is not touched;
// otherwise the bytes (allocated with the caller's allocator) and their number.
md::DWORD readCert(md::CARD_DATA* cardData, int kind, md::PBYTE* data, md::DWORD* length);

// The private-key directory file (allocated with the caller's allocator).
md::DWORD readPrKDF(md::CARD_DATA* cardData, md::PBYTE* data, md::DWORD* length);
// The RSA key size that the first key entry names.
md::DWORD parsePrKDF(const std::uint8_t* data, std::size_t length, std::uint16_t& bits);

// The card's algorithm byte for a hash of this length (12, 42, 52, 62; 02: the input is signed as
// given, without a DigestInfo put before it).
std::uint8_t algorithmForLength(std::size_t hashLength);
md::DWORD manageSecurityEnvironment(md::CARD_DATA* cardData, int container, std::uint8_t algorithm);
// The signature of the input by the container's key, least significant byte first (allocated
// with the caller's allocator); the context's key size gives its length.
md::DWORD signHash(md::CARD_DATA* cardData, int container, std::uint8_t algorithm, const std::uint8_t* hash,
                   std::size_t hashLength, md::PBYTE* signature, md::DWORD* signatureLength);

// The control codes of the reader's PIN-pad features (PC/SC part 10); 0 for a missing one.
struct ReaderFeatures {
    std::uint32_t verifyPinStart = 0;
    std::uint32_t verifyPinFinish = 0;
    std::uint32_t verifyPinDirect = 0;
    std::uint32_t modifyPinStart = 0;
    std::uint32_t modifyPinFinish = 0;
    std::uint32_t modifyPinDirect = 0;
    std::uint32_t getKeyPressed = 0;
    std::uint32_t abort = 0;
};
md::DWORD getReaderFeatures(md::CARD_DATA* cardData, ReaderFeatures& features);

}  // namespace mdrv
