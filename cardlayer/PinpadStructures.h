// The control structures that carry a PIN command to a PIN-pad reader: the PC/SC part 10
// PIN_VERIFY_STRUCTURE and PIN_MODIFY_STRUCTURE (multi-byte fields little-endian), and the fixed
// variants of the two reader models with handlers of their own. Each is followed by the complete
// card command, whose PIN blocks hold filler bytes where the reader writes the digits typed.
#ifndef JURN_CARDLAYER_PINPADSTRUCTURES_H
#define JURN_CARDLAYER_PINPADSTRUCTURES_H

#include "cardlayer/PCSC.h"
#include "common/ByteArray.h"

#include <cstdint>

namespace Velna {

const unsigned long CTL_FEATURE_REQUEST = PcscCtlCode(3400);
const unsigned long CTL_GEMPC_LOAD_STRINGS = PcscCtlCode(2048);
const unsigned long CTL_GEMPC_VERIFY = PcscCtlCode(2116);
const unsigned long CTL_GEMPC_MODIFY = PcscCtlCode(2117);
const unsigned long CTL_ACR83_VERIFY = PcscCtlCode(3406);
const unsigned long CTL_ACR83_MODIFY = PcscCtlCode(3407);

const uint16_t PINPAD_LANG_EN_US = 0x0409;
const uint8_t PINPAD_TIMEOUT_SECONDS = 0x1E;

// How the reader writes the digits into the command, from the PIN's description.
struct tPinpadFormat {
    uint8_t bmFormatString = 0;
    uint8_t bmPINBlockString = 0;
    uint8_t bmPINLengthFormat = 0;
    uint8_t maxLen = 0;
    uint8_t minLen = 0;
};

// What a reader is asked to collect for a change or an unblock, read from the card command itself,
// which every reader model gets alike: a command with two PIN blocks (header, Lc and two blocks of
// 8 bytes) takes the current PIN (or PUK) in the first, unless the caller already put it there,
// and the new PIN in the second; a command with one block takes the new PIN alone.
struct tModifyEntries {
    uint8_t bInsertionOffsetNew = 0;
    uint8_t bConfirmPIN = 0;  // bit 1: the current PIN is typed; bit 0: the new one is confirmed
    uint8_t bNumberMessage = 0;
};
tModifyEntries ModifyEntriesOf(const CByteArray& oAPDU, bool currentGiven);

CByteArray MakeVerifyStructure(const tPinpadFormat& format, uint16_t wLangId, const CByteArray& oAPDU);
CByteArray MakeModifyStructure(const tPinpadFormat& format, uint16_t wLangId, const CByteArray& oAPDU);

CByteArray MakeGemPcVerifyStructure(const CByteArray& oAPDU);
// currentGiven: the command already holds the current value (an unblock whose PUK the caller holds).
CByteArray MakeGemPcModifyStructure(bool currentGiven, const CByteArray& oAPDU);
CByteArray MakeAcr83VerifyStructure(const CByteArray& oAPDU);
CByteArray MakeAcr83ModifyStructure(const CByteArray& oAPDU);

}  // namespace Velna

#endif
