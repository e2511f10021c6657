#include "cardlayer/PinpadStructures.h"

namespace Velna {

namespace {

const unsigned long TWO_PIN_APDU_LEN = 5 + 8 + 8;

void AppendLE16(CByteArray& out, uint16_t value) {
    out.Append(static_cast<unsigned char>(value & 0xFF));
    out.Append(static_cast<unsigned char>(value >> 8));
}

// ulDataLength (little-endian) followed by the command itself.
CByteArray WithApdu(CByteArray structure, const CByteArray& oAPDU) {
    const uint32_t len = static_cast<uint32_t>(oAPDU.Size());
    for (int shift = 0; shift < 32; shift += 8)
        structure.Append(static_cast<unsigned char>(len >> shift));
    structure.Append(oAPDU);
    return structure;
}

CByteArray Bytes(std::initializer_list<unsigned char> bytes) {
    return CByteArray(bytes.begin(), static_cast<unsigned long>(bytes.size()));
}

}  // namespace

bool CarriesTwoPins(const CByteArray& oAPDU) { return oAPDU.Size() == TWO_PIN_APDU_LEN; }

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
    const bool twoPins = CarriesTwoPins(oAPDU);
    CByteArray s = Bytes({PINPAD_TIMEOUT_SECONDS, PINPAD_TIMEOUT_SECONDS, format.bmFormatString,
                          format.bmPINBlockString, format.bmPINLengthFormat,
                          0x00,                                               // bInsertionOffsetOld
                          static_cast<unsigned char>(twoPins ? 0x08 : 0x00),  // bInsertionOffsetNew
                          format.maxLen, format.minLen,
                          static_cast<unsigned char>(twoPins ? 0x03 : 0x01),    // bConfirmPIN
                          0x02,                                                 // bEntryValidationCondition
                          static_cast<unsigned char>(twoPins ? 0x03 : 0x02)});  // bNumberMessage
    AppendLE16(s, wLangId);
    s.Append(Bytes({0x00, 0x01, 0x02, 0x00, 0x00, 0x00}));  // bMsgIndex1..3, bTeoPrologue
    return WithApdu(s, oAPDU);
}

CByteArray MakeGemPcVerifyStructure(const CByteArray& oAPDU) {
    return WithApdu(Bytes({0x1E, 0x1E, 0x82, 0x00, 0x00, 0x08, 0x04, 0x02, 0x01, 0x16, 0x08, 0x00, 0x00, 0x00, 0x00}),
                    oAPDU);
}

CByteArray MakeGemPcModifyStructure(bool gemsafe, bool unblockNoPuk, const CByteArray& oAPDU) {
    CByteArray s = Bytes({0x1E, 0x1E, 0x02, 0x00});
    if (unblockNoPuk) {
        s.Append(Bytes({0x00, 0x00, 0x08, 0x08, 0x04, 0x01, 0x02, 0x02}));
    } else {
        s.Append(Bytes({0x00, 0x00, static_cast<unsigned char>(gemsafe ? 0x08 : 0x00), 0x08, 0x04,
                        static_cast<unsigned char>(gemsafe ? 0x03 : 0x01), 0x02,
                        static_cast<unsigned char>(gemsafe ? 0x03 : 0x02)}));
    }
    s.Append(Bytes({0x16, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    return WithApdu(s, oAPDU);
}

CByteArray MakeAcr83VerifyStructure(const CByteArray& oAPDU) {
    return WithApdu(Bytes({0x00, 0x00, 0x82, 0x08, 0x00, 0x08, 0x04, 0x02, 0x01, 0x09, 0x04, 0x00, 0x00, 0x00, 0x00}),
                    oAPDU);
}

CByteArray MakeAcr83ModifyStructure(bool gemsafe, const CByteArray& oAPDU) {
    return WithApdu(Bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                           0x08, 0x08, 0x04, 0x01, 0x02, static_cast<unsigned char>(gemsafe ? 0x01 : 0x02),
                           0x09, 0x04, 0x00, 0x01, 0x02, 0x00,
                           0x00, 0x00}),
                    oAPDU);
}

}  // namespace Velna
