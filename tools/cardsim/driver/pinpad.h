#pragma once
// The PIN pad of a simulated reader: its PC/SC part 10 feature list and control codes, and the
// PIN_VERIFY / PIN_MODIFY structures it accepts, with the keypad digits put into the APDU as the
// structure's format fields say.
#include <cstdint>
#include <optional>
#include <string>

#include "driver/reader_config.h"
#include "engine/bytes.h"

namespace cardsim {

constexpr std::uint32_t ctlCode(std::uint32_t n) { return 0x42000000 + n; }  // pcsc-lite SCARD_CTL_CODE

constexpr std::uint32_t kFeatureRequest = ctlCode(3400);
constexpr std::uint32_t kGemPcTexts = ctlCode(2048);
constexpr std::uint32_t kGemPcVerify = ctlCode(2116);
constexpr std::uint32_t kGemPcModify = ctlCode(2117);
constexpr std::uint32_t kAcr83Verify = ctlCode(3406);
constexpr std::uint32_t kAcr83Modify = ctlCode(3407);

// Feature tags of PC/SC part 10.
enum FeatureTag : std::uint8_t {
    kVerifyStart = 0x01,
    kVerifyFinish = 0x02,
    kModifyStart = 0x03,
    kModifyFinish = 0x04,
    kVerifyDirect = 0x06,
    kModifyDirect = 0x07,
    kUnknownTag = 0xF0,  // announced by the "unknowntag" reader, defined nowhere
};

// The control code a generic reader announces for a feature.
constexpr std::uint32_t genericCode(std::uint8_t tag) { return ctlCode(3500 + tag); }

// The feature list a reader of this kind answers to the feature request.
Bytes featureList(PinpadKind kind);
// The feature that a control code selects on this reader; nullopt when it announces no such code.
std::optional<FeatureTag> featureOf(PinpadKind kind, std::uint32_t code);

struct PinFormat {
    enum class Type { Binary, Bcd, Ascii };
    Type type = Type::Ascii;
    bool positionInBytes = false;  // bmFormatString bit 7: system units are bytes, else bits
    unsigned position = 0;         // PIN position in system units from the start of the PIN block
    bool rightJustified = false;
    unsigned lengthBits = 0;     // size of the PIN length field (0: none)
    unsigned blockBytes = 0;     // PIN block size (0: as many digits as entered)
    bool lengthInBytes = false;  // bmPINLengthFormat bit 4
    unsigned lengthPosition = 0;
    unsigned minDigits = 0;
    unsigned maxDigits = 0;
};

struct PinOperation {
    bool modify = false;
    unsigned timeoutSeconds = 0;  // bTimerOut, 0 for the reader's default
    PinFormat format;
    unsigned offsetOld = 0;  // insertion offsets into the APDU data field, in bytes
    unsigned offsetNew = 0;
    bool askCurrent = false;       // bConfirmPIN bit 1
    bool askConfirmation = false;  // bConfirmPIN bit 0
    Bytes apdu;
};

// Checks and reads a PIN_VERIFY_STRUCTURE (modify false) or PIN_MODIFY_STRUCTURE; nullopt for a
// structure the reader refuses (it answers 6B 80): too short, a data length that does not match,
// an APDU without a consistent Lc, a reserved format, digit limits that make no sense, or PIN
// fields that do not fit into the APDU's data.
std::optional<PinOperation> parsePinOperation(bool modify, const Bytes& structure);

// Writes the digits (and their count, when the format has a length field) into the APDU, with the
// PIN block starting `blockOffset` bytes into the data field. False when they do not fit.
bool insertPin(Bytes& apdu, const PinFormat& format, unsigned blockOffset, const std::string& digits);

}  // namespace cardsim
