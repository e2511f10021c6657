// The PIN-pad features a reader announces in its PC/SC part 10 feature list: the control code of
// each PIN request it offers. A reader whose list cannot be read, or is malformed, has no PIN pad.
#ifndef JURN_CARDLAYER_PINPADFEATURES_H
#define JURN_CARDLAYER_PINPADFEATURES_H

#include "cardlayer/PCSC.h"

namespace Velna {

struct tPinpadFeatures {
    // Control codes; 0 when the reader does not offer the request.
    unsigned long ulVerifyStart = 0;   // tag 0x01
    unsigned long ulVerifyFinish = 0;  // tag 0x02
    unsigned long ulModifyStart = 0;   // tag 0x03
    unsigned long ulModifyFinish = 0;  // tag 0x04
    unsigned long ulVerifyDirect = 0;  // tag 0x06
    unsigned long ulModifyDirect = 0;  // tag 0x07

    bool CanVerify() const { return (ulVerifyStart != 0 && ulVerifyFinish != 0) || ulVerifyDirect != 0; }
    bool CanModify() const { return (ulModifyStart != 0 && ulModifyFinish != 0) || ulModifyDirect != 0; }
};

// A feature list as the reader answers the feature request: 6-byte entries of a tag, a length
// (ignored) and a big-endian control code. A list whose length is not a multiple of 6 gives no
// features; unknown tags are skipped.
tPinpadFeatures ParsePinpadFeatures(const CByteArray& oList);

// Asks the reader of the card handle for its features. Never raises: any failure of the request
// means no PIN pad.
tPinpadFeatures ReadPinpadFeatures(CPCSC& oPCSC, tCardHandle hCard);

}  // namespace Velna

#endif
