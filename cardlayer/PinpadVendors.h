// The handlers of two PIN-pad reader models that take fixed control codes and structures of their
// own instead of the PC/SC part 10 ones: GemPcPinpad (which also loads the texts of the reader's
// display) and ACR83Pinpad. Both send their structures with the prompt shown, and return the
// reader's response as it comes.
#ifndef JURN_CARDLAYER_PINPADVENDORS_H
#define JURN_CARDLAYER_PINPADVENDORS_H

#include "cardlayer/PinpadGeneric.h"

namespace Velna {

class GemPcPinpad : public GenericPinpad {
public:
    using GenericPinpad::GenericPinpad;

    CByteArray PinCmd(tPinOperation operation, const tPin& pin, unsigned char ucPinType, const CByteArray& oAPDU,
                      unsigned long& ulRemaining, void* wndGeometry) override;

    // The display texts request for an operation and PIN type (165 bytes).
    static CByteArray DisplayTexts(tPinOperation operation, unsigned char ucPinType);

private:
    void LoadStrings(tPinOperation operation, unsigned char ucPinType);
};

class ACR83Pinpad : public GenericPinpad {
public:
    using GenericPinpad::GenericPinpad;

    CByteArray PinCmd(tPinOperation operation, const tPin& pin, unsigned char ucPinType, const CByteArray& oAPDU,
                      unsigned long& ulRemaining, void* wndGeometry) override;
};

}  // namespace Velna

#endif
