/*
 * Reads a reader's PIN-pad features over its current card handle and picks a handler class by the
 * reader's name. Init has to store the handle of each new connection first, because feature reads,
 * control requests and new handlers all use the stored one.
 */
#include "cardlayer/Pinpad.h"

#include "cardlayer/Context.h"
#include "cardlayer/PinpadVendors.h"

namespace Velna {

CPinpad::CPinpad(CContext* poContext, const std::string& csReader) : m_poContext(poContext), m_csReader(csReader) {}

void CPinpad::Init(tCardHandle hCard) { m_hCard = hCard; }

void CPinpad::GetFeatureList() { m_features = ReadPinpadFeatures(m_poContext->m_oPCSC, m_hCard); }

bool CPinpad::UsePinpad() {
    GetFeatureList();
    return m_features.CanVerify();
}

CByteArray CPinpad::PinpadControl(unsigned long ulControl, const CByteArray& oCmd) {
    return m_poContext->m_oPCSC.Control(m_hCard, ulControl, oCmd);
}

std::unique_ptr<GenericPinpad> CPinpad::getPinpadHandler() {
    // Searches within the name, so text around the model, as in "GemPC Pinpad 00 00", does not
    // prevent a match.
    if (m_csReader.find("GemPC Pinpad") != std::string::npos || m_csReader.find("GemPCPinpad") != std::string::npos)
        return std::make_unique<GemPcPinpad>(m_poContext, m_hCard, m_csReader);
    if (m_csReader.find("ACR83U") != std::string::npos)
        return std::make_unique<ACR83Pinpad>(m_poContext, m_hCard, m_csReader);
    return std::make_unique<GenericPinpad>(m_poContext, m_hCard, m_csReader);
}

}  // namespace Velna
