// CPinpad: a reader's PIN-pad helper, one per reader. It learns which PIN requests the reader
// offers on its own keypad (PC/SC part 10 feature list) and, for a connected card, makes the
// handler that runs PIN commands on that reader: GemPcPinpad or ACR83Pinpad for those reader
// models (chosen by the reader name), GenericPinpad for any other.
#ifndef JURN_CARDLAYER_PINPAD_H
#define JURN_CARDLAYER_PINPAD_H

#include "cardlayer/PCSC.h"
#include "cardlayer/PinpadFeatures.h"
#include "common/ByteArray.h"

#include <memory>
#include <string>

namespace Velna {

class CContext;
class GenericPinpad;

class CPinpad {
public:
    CPinpad(CContext* poContext, const std::string& csReader);

    // The card handle of the reader's current connection (0: none).
    void Init(tCardHandle hCard);

    // Refreshes the features; a failed request leaves none and is not reported.
    void GetFeatureList();
    // GetFeatureList, then whether the reader verifies PINs on its keypad.
    bool UsePinpad();
    bool CanVerify() const { return m_features.CanVerify(); }
    bool CanModify() const { return m_features.CanModify(); }
    const tPinpadFeatures& Features() const { return m_features; }

    // One control request (response of at most 258 bytes); PC/SC errors pass through.
    CByteArray PinpadControl(unsigned long ulControl, const CByteArray& oCmd);

    // A new handler for this reader and its current card handle; the caller owns it and keeps it
    // as long as the card object that uses it.
    std::unique_ptr<GenericPinpad> getPinpadHandler();

private:
    CContext* m_poContext;
    tCardHandle m_hCard = 0;
    std::string m_csReader;
    tPinpadFeatures m_features;
};

}  // namespace Velna

#endif
