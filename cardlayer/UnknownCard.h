// CUnknownCard: the card object for a card that no card class recognises. The connection operations
// (ATR, status, transactions, raw APDUs) work; every card-specific operation raises
// VELNA_ERR_NOT_SUPPORTED.
#ifndef JURN_CARDLAYER_UNKNOWNCARD_H
#define JURN_CARDLAYER_UNKNOWNCARD_H

#include "cardlayer/Card.h"

namespace Velna {

class CUnknownCard : public CCard {
public:
    CUnknownCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, GenericPinpad* poPinpad);
    ~CUnknownCard() override;

    tCardType GetType() override;        // CARD_UNKNOWN
    std::string GetSerialNr() override;  // empty
    std::string GetLabel() override;     // "Unknown"
    CByteArray ReadUncachedFile(const std::string& csPath, unsigned long ulOffset = 0,
                                unsigned long ulMaxLen = FULL_FILE_LENGTH) override;
};

}  // namespace Velna

#endif
