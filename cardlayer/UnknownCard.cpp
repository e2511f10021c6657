/*
 * Gives fixed answers for type, serial number and label without asking the card, and refuses file
 * reads.
 */
#include "cardlayer/UnknownCard.h"

#include "common/Log.h"
#include "common/MWException.h"

namespace Velna {

CUnknownCard::CUnknownCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, GenericPinpad* poPinpad)
    : CCard(hCard, ulProtocol, poContext, poPinpad) {
    m_cardType = CARD_UNKNOWN;
}

CUnknownCard::~CUnknownCard() = default;

tCardType CUnknownCard::GetType() { return CARD_UNKNOWN; }

std::string CUnknownCard::GetSerialNr() { return ""; }

std::string CUnknownCard::GetLabel() { return "Unknown"; }

// Throws before any command is sent, so a caller cannot mistake an unreadable file for an empty
// one.
CByteArray CUnknownCard::ReadUncachedFile(const std::string&, unsigned long, unsigned long) {
    MWLOG(LEV_ERROR, MOD_CARDLAYER, "Unknown card: its files cannot be read");
    throw CMWException(VELNA_ERR_NOT_SUPPORTED, __FILE__, __LINE__);
}

}  // namespace Velna
