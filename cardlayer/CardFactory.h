// The card factory: connects to the card in a reader and makes the card object of the class that
// recognises it (the national card), else a CUnknownCard.
#ifndef JURN_CARDLAYER_CARDFACTORY_H
#define JURN_CARDLAYER_CARDFACTORY_H

#include "cardlayer/PCSC.h"
#include "common/ByteArray.h"

#include <string>

namespace Velna {

class CCard;
class CContext;
class GenericPinpad;

// The card object (owned by the caller) for the card in the reader, or null when the reader holds no
// card. VELNA_ERR_CANT_CONNECT or VELNA_ERR_CARD_COMM when a card is there but cannot be connected.
CCard* CardFactoryConnect(const std::string& csReader, CContext* poContext);

// The national card's recognition (cardpluginquarn/): a new national card object when it recognises
// the card behind the handle, else null. Never raises: a failure is reported in the log and gives
// null.
CCard* QuarnCardGetInstance(const CByteArray& oATR, unsigned long ulUnused, tCardHandle hCard, unsigned long ulProtocol,
                            CContext* poContext, GenericPinpad* poPinpad);

}  // namespace Velna

#endif
