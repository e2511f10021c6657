/*
 * Asks a reader for its feature list with one control request and sorts the answer's 6-byte
 * entries into control codes by tag. A CMWException from the request ends as an empty result, in
 * which each code is 0.
 */
#include "cardlayer/PinpadFeatures.h"

#include "cardlayer/PinpadStructures.h"
#include "common/MWException.h"

namespace Velna {

namespace {
const unsigned long FEATURE_ENTRY_LEN = 6;
}  // namespace

tPinpadFeatures ParsePinpadFeatures(const CByteArray& oList) {
    tPinpadFeatures features;
    const unsigned long size = oList.Size();
    if (size % FEATURE_ENTRY_LEN != 0)
        return features;
    for (unsigned long pos = 0; pos < size; pos += FEATURE_ENTRY_LEN) {
        // The code sits after the tag and length bytes: for the entry at 6, the tag is byte 6 and
        // the code bytes 8 to 11. A repeated tag keeps its last code.
        const unsigned long code = oList.GetLong(pos + 2);
        switch (oList.GetByte(pos)) {
        case 0x01:
            features.ulVerifyStart = code;
            break;
        case 0x02:
            features.ulVerifyFinish = code;
            break;
        case 0x03:
            features.ulModifyStart = code;
            break;
        case 0x04:
            features.ulModifyFinish = code;
            break;
        case 0x06:
            features.ulVerifyDirect = code;
            break;
        case 0x07:
            features.ulModifyDirect = code;
            break;
        default:
            break;
        }
    }
    return features;
}

tPinpadFeatures ReadPinpadFeatures(CPCSC& oPCSC, tCardHandle hCard) {
    try {
        return ParsePinpadFeatures(oPCSC.Control(hCard, CTL_FEATURE_REQUEST, CByteArray()));
    } catch (const CMWException&) {
        return tPinpadFeatures();
    }
}

}  // namespace Velna
