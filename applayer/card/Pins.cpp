/*
 * Builds a card's PIN list once, indexed from 0, and carries out the operations on each PIN.
 * APL_Pins owns the APL_Pin objects and joins their exports in index order; each APL_Pin export
 * first fetches usage code and tries left, then hands them to the PinExport renderers. Verify and
 * change go through the card object, while the usage code and the PUK operations take the reader
 * lock here and call the reader directly.
 */
#include "applayer/card/Pins.h"

#include "applayer/card/PinExport.h"
#include "applayer/card/ReaderContext.h"
#include "applayer/card/SmartCard.h"
#include "cardlayer/Reader.h"
#include "common/MWException.h"
#include "common/TLVBuffer.h"

#include <vector>

namespace Velna {

namespace {

// The tag under which the PIN list's TLV export carries its records.
const unsigned char PINS_TLV_TAG = 13;

}  // namespace

APL_Pins::APL_Pins(APL_SmartCard* card) : m_card(card) {
    try {
        const unsigned long count = card->pinCount();
        for (unsigned long i = 0; i < count; i++)
            addPin(i);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the PINs made so far are deleted
        // here.
        for (auto& entry : m_pins)
            delete entry.second;
        throw;
    }
}

APL_Pins::~APL_Pins() {
    for (auto& entry : m_pins)
        delete entry.second;
}

// Only the constructor adds PINs, so the map does not change once the list is handed out.
APL_Pin* APL_Pins::addPin(unsigned long ulIndex) {
    CMutexGuard guard(&m_docMutex);
    auto found = m_pins.find(ulIndex);
    if (found != m_pins.end())
        return found->second;
    APL_Pin* pin = new APL_Pin(m_card, ulIndex, m_card->getPin(ulIndex));
    m_pins[ulIndex] = pin;
    return pin;
}

unsigned long APL_Pins::count(bool bFromCard) { return bFromCard ? m_card->pinCount() : m_pins.size(); }

APL_Pin* APL_Pins::getPinByNumber(unsigned long ulIndex) {
    auto found = m_pins.find(ulIndex);
    if (found == m_pins.end())
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    return found->second;
}

APL_Pin* APL_Pins::getPinByPinRef(unsigned long ulPinRef) {
    // The scan runs in index order, so the first PIN wins if two share a reference.
    for (auto& entry : m_pins) {
        if (entry.second->getPinRef() == ulPinRef)
            return entry.second;
    }
    throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
}

CByteArray APL_Pins::getXML(bool bNoHeader) {
    std::string xml = bNoHeader ? "" : XML_DECLARATION;
    xml += "<pins count=\"" + std::to_string(m_pins.size()) + "\">\n";
    CByteArray out(xml, false);
    // Each PIN is asked for its XML without the declaration, because a document may carry only
    // one, at its start.
    for (auto& entry : m_pins)
        out.Append(entry.second->getXML(true));
    out.Append(std::string("</pins>\n"));
    return out;
}

CByteArray APL_Pins::getCSV() {
    CByteArray out(std::to_string(m_pins.size()) + ";", false);
    for (auto& entry : m_pins) {
        out.Append(entry.second->getCSV());
        // A PIN's seven fields already end in ";", so this one closes the record: two PINs give
        // "2;", then twice seven fields and an extra ";".
        out.Append(std::string(";"));
    }
    return out;
}

CByteArray APL_Pins::getTLV() {
    std::vector<CByteArray> records;
    for (auto& entry : m_pins)
        records.push_back(entry.second->getTLV());
    return listTLV(PINS_TLV_TAG, records);
}

APL_Pin::APL_Pin(APL_SmartCard* card, unsigned long ulIndex, const tPin& pin)
    : m_card(card), m_pin(pin), m_index(ulIndex) {}

APL_Pin::~APL_Pin() = default;

PinUsage APL_Pin::getUsageCode() {
    // The lock refuses even its own holder, so a caller must not already hold it.
    APL_ReaderLock lock(*m_card->getReaderContext());
    m_usageCode = m_card->getReaderContext()->getCalReader().GetPinUsage(m_pin);
    return m_usageCode;
}

long APL_Pin::getTriesLeft() {
    try {
        m_triesLeft = static_cast<int32_t>(m_card->pinStatus(m_pin));
    } catch (CMWException& e) {
        // Only "not supported" becomes -1; any other error reaches the caller and leaves the last
        // stored count as it was.
        if (e.GetError() != VELNA_ERR_NOT_SUPPORTED)
            throw;
        m_triesLeft = -1;
    }
    return m_triesLeft;
}

bool APL_Pin::verifyPin(const char* csPin, unsigned long& ulRemaining, bool bShowDlg, void* wndGeometry) {
    // Verifying has no new PIN, so that argument is empty.
    return m_card->pinCmd(PIN_OP_VERIFY, m_pin, csPin, "", ulRemaining, bShowDlg, wndGeometry);
}

bool APL_Pin::changePin(const char* csOldPin, const char* csNewPin, unsigned long& ulRemaining, const char*,
                        bool bShowDlg, void* wndGeometry) {
    return m_card->pinCmd(PIN_OP_CHANGE, m_pin, csOldPin, csNewPin, ulRemaining, bShowDlg, wndGeometry);
}

// The PUK operations take the reader lock like every other card operation: without it a second
// caller would wait on the card (a PIN-pad entry may take minutes) instead of failing at once.
unsigned long APL_Pin::getTriesLeftPuk() {
    APL_ReaderLock lock(*m_card->getReaderContext());
    return m_card->getReaderContext()->getCalReader().getTriesLeftPuk(m_pin);
}

bool APL_Pin::unlockPin(const char* csPuk, const char* csNewPin, unsigned long& ulRemaining, unsigned long ulFlags) {
    APL_ReaderLock lock(*m_card->getReaderContext());
    return m_card->getReaderContext()->getCalReader().unlockPIN(m_pin, nullptr, csPuk, csNewPin, ulRemaining, ulFlags);
}

CByteArray APL_Pin::getXML(bool bNoHeader) {
    // Braces evaluate left to right, so the usage code is read before the tries left, and the
    // reader lock it took is released by then. An error that leaves either call ends the export.
    const tPinExport pin{m_pin, getUsageCode(), static_cast<int32_t>(getTriesLeft())};
    return CByteArray((bNoHeader ? "" : XML_DECLARATION) + pinXML(pin), false);
}

CByteArray APL_Pin::getCSV() {
    const tPinExport pin{m_pin, getUsageCode(), static_cast<int32_t>(getTriesLeft())};
    return CByteArray(pinCSV(pin), false);
}

CByteArray APL_Pin::getTLV() {
    const tPinExport pin{m_pin, getUsageCode(), static_cast<int32_t>(getTriesLeft())};
    return pinTLV(pin);
}

}  // namespace Velna
