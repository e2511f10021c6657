/*
 * Builds the byte strings sent to a PIN-pad reader: a run of fields in fixed order, then the card
 * command's length, then the command itself. The generic builders fill the fields from the PIN's
 * format, while the reader-specific ones use constants. The modify builders also go through
 * ModifyEntriesOf, which decides from the command's length what the reader must ask for. No state
 * is kept between calls.
 */
#include "cardlayer/PinpadStructures.h"

namespace Velna {

namespace {

// Four header bytes and Lc, then two 8-byte blocks: 21 bytes. ModifyEntriesOf takes just this
// exact length for a command with two PINs.
const unsigned long TWO_PIN_APDU_LEN = 5 + 8 + 8;

// Low byte first: 0x0409 goes out as 09 04.
void AppendLE16(CByteArray& out, uint16_t value) {
    out.Append(static_cast<unsigned char>(value & 0xFF));
    out.Append(static_cast<unsigned char>(value >> 8));
}

// ulDataLength (little-endian) followed by the command itself.
CByteArray WithApdu(CByteArray structure, const CByteArray& oAPDU) {
    const uint32_t len = static_cast<uint32_t>(oAPDU.Size());
    // Four bytes, lowest first: a 21-byte command gives 15 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        structure.Append(static_cast<unsigned char>(len >> shift));
    structure.Append(oAPDU);
    return structure;
}

CByteArray Bytes(std::initializer_list<unsigned char> bytes) {
    return CByteArray(bytes.begin(), static_cast<unsigned long>(bytes.size()));
}

// The fields from bInsertionOffsetOld to bNumberMessage: the current PIN first in the data, the
// new one where the command wants it, the digit limits, and the OK key ending each entry.
CByteArray ModifyFields(const tModifyEntries& entries, uint8_t maxLen, uint8_t minLen) {
    return Bytes(
        {0x00, entries.bInsertionOffsetNew, maxLen, minLen, entries.bConfirmPIN, 0x02, entries.bNumberMessage});
}

}  // namespace

tModifyEntries ModifyEntriesOf(const CByteArray& oAPDU, bool currentGiven) {
    tModifyEntries entries;
    const bool twoPins = oAPDU.Size() == TWO_PIN_APDU_LEN;
    const bool typeCurrent = twoPins && !currentGiven;
    // The offset counts from the start of the command's data, so 8 skips the first PIN block.
    entries.bInsertionOffsetNew = twoPins ? 0x08 : 0x00;
    // For 21 bytes with the current PIN still to be typed this gives 0x03, for the current PIN
    // plus a confirmed new one. If the caller supplied it, or there is one block, 0x01 leaves just
    // the confirmed new PIN.
    entries.bConfirmPIN = typeCurrent ? 0x03 : 0x01;
    entries.bNumberMessage = typeCurrent ? 0x03 : 0x02;
    return entries;
}

CByteArray MakeVerifyStructure(const tPinpadFormat& format, uint16_t wLangId, const CByteArray& oAPDU) {
    CByteArray s = Bytes({PINPAD_TIMEOUT_SECONDS, PINPAD_TIMEOUT_SECONDS, format.bmFormatString,
                          format.bmPINBlockString, format.bmPINLengthFormat, format.maxLen, format.minLen,
                          0x02,    // bEntryValidationCondition: the OK key
                          0x01});  // bNumberMessage
    AppendLE16(s, wLangId);
    s.Append(Bytes({0x00, 0x00, 0x00, 0x00}));  // bMsgIndex, bTeoPrologue
    return WithApdu(s, oAPDU);
}

CByteArray MakeModifyStructure(const tPinpadFormat& format, uint16_t wLangId, const CByteArray& oAPDU) {
    CByteArray s = Bytes({PINPAD_TIMEOUT_SECONDS, PINPAD_TIMEOUT_SECONDS, format.bmFormatString,
                          format.bmPINBlockString, format.bmPINLengthFormat});
    // Passing false means a two-block command has its current PIN or PUK typed on the reader, even
    // if the first block already holds a value.
    s.Append(ModifyFields(ModifyEntriesOf(oAPDU, false), format.maxLen, format.minLen));
    AppendLE16(s, wLangId);
    s.Append(Bytes({0x00, 0x01, 0x02, 0x00, 0x00, 0x00}));  // bMsgIndex1..3, bTeoPrologue
    return WithApdu(s, oAPDU);
}

CByteArray MakeGemPcVerifyStructure(const CByteArray& oAPDU) {
    return WithApdu(Bytes({0x1E, 0x1E, 0x82, 0x00, 0x00, 0x08, 0x04, 0x02, 0x01, 0x16, 0x08, 0x00, 0x00, 0x00, 0x00}),
                    oAPDU);
}

CByteArray MakeGemPcModifyStructure(bool currentGiven, const CByteArray& oAPDU) {
    CByteArray s = Bytes({0x1E, 0x1E, 0x02, 0x00, 0x00});
    // The digit limits are fixed at 8 and 4 here; those in the PIN's description do not reach this
    // structure.
    s.Append(ModifyFields(ModifyEntriesOf(oAPDU, currentGiven), 0x08, 0x04));
    s.Append(Bytes({0x16, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    return WithApdu(s, oAPDU);
}

CByteArray MakeAcr83VerifyStructure(const CByteArray& oAPDU) {
    return WithApdu(Bytes({0x00, 0x00, 0x82, 0x08, 0x00, 0x08, 0x04, 0x02, 0x01, 0x09, 0x04, 0x00, 0x00, 0x00, 0x00}),
                    oAPDU);
}

CByteArray MakeAcr83ModifyStructure(const CByteArray& oAPDU) {
    CByteArray s = Bytes({0x00, 0x00, 0x02, 0x00, 0x00});
    s.Append(ModifyFields(ModifyEntriesOf(oAPDU, false), 0x08, 0x04));
    s.Append(Bytes({0x09, 0x04, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00}));
    return WithApdu(s, oAPDU);
}

}  // namespace Velna
