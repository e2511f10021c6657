/*
 * Fronts one smart card for its callers: it takes the reader lock, passes the request to the card
 * layer, and keeps answers that need asking only once. The PIN and certificate counts start as
 * UNKNOWN_COUNT and are filled on first use, and getPin and getP15Cert check their index against
 * them. The PIN list and the certificate store are created under m_cardMutex and then read without
 * it through atomic pointers. Where both are needed, the card mutex is taken first and the reader
 * lock second.
 */
#include "applayer/card/SmartCard.h"

#include "applayer/card/CardFile.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/card/Pins.h"
#include "applayer/card/PublicKey.h"
#include "applayer/card/ReaderContext.h"
#include "cardlayer/PinWipe.h"
#include "cardlayer/Reader.h"
#include "common/MWException.h"

#include <memory>
#include <string>

namespace Velna {

APL_SmartCard::APL_SmartCard(APL_ReaderContext* reader) : APL_Card(reader) {}

// The card owns these four objects. Any of them may still be null if it was never created, and
// deleting null does nothing.
APL_SmartCard::~APL_SmartCard() {
    delete m_pins.load();
    delete m_certifs.load();
    delete m_fileInfo.load();
    delete m_rootCAPubKey.load();
}

// Without both a PIN object and a PIN text nothing is verified. An empty text is not null, so it
// still reaches pinCmd.
void APL_SmartCard::verifyFirst(APL_Pin* pin, const char* csPinCode) {
    if (pin == nullptr || csPinCode == nullptr)
        return;
    unsigned long ulRemaining = 0;
    // The command goes to the card that the PIN object belongs to. A refused PIN does not stop the
    // caller's operation, but an exception from here does, because it passes through verifyFirst.
    pin->getSmartCard()->pinCmd(PIN_OP_VERIFY, pin->getPinInfo(), csPinCode, "", ulRemaining, true, nullptr);
}

CByteArray APL_SmartCard::sendAPDU(const CByteArray& cmd, APL_Pin* pin, const char* csPinCode) {
    verifyFirst(pin, csPinCode);
    return APL_Card::sendAPDU(cmd);
}

unsigned long APL_SmartCard::readFile(const char* csPath, CByteArray& oData, APL_Pin* pin, const char* csPinCode) {
    verifyFirst(pin, csPinCode);
    return APL_Card::readFile(csPath, oData, 0, 0);
}

bool APL_SmartCard::writeFile(const char* csPath, const CByteArray& oData, APL_Pin* pin, const char* csPinCode,
                              unsigned long ulOffset) {
    verifyFirst(pin, csPinCode);
    return APL_Card::writeFile(csPath, oData, ulOffset);
}

void APL_SmartCard::selectApplication(const CByteArray& applicationId) const {
    APL_ReaderLock lock(*m_reader);
    calReader().SelectApplication(applicationId);
}

unsigned long APL_SmartCard::pinCount() {
    uint32_t count = m_pinCount;
    if (count != UNKNOWN_COUNT)
        return count;
    {
        // A busy reader is the caller's error, not a card without PINs: the lock is taken outside.
        APL_ReaderLock lock(*m_reader);
        try {
            count = static_cast<uint32_t>(calReader().PinCount());
        } catch (...) {
            // A failed read is kept as zero like a real count, so later calls return 0 without
            // asking the card again.
            count = 0;
        }
    }
    m_pinCount = count;
    return count;
}

APL_Pins* APL_SmartCard::getPins() {
    if (APL_Pins* pins = m_pins)
        return pins;
    CMutexGuard guard(&m_cardMutex);
    // Checked again under the mutex, since another thread may have made the list between the first
    // look and the lock.
    if (m_pins == nullptr)
        m_pins = new APL_Pins(this);
    return m_pins;
}

tPin APL_SmartCard::getPin(unsigned long ulIndex) {
    // pinCount takes and releases its own reader lock before this method takes one. With three
    // PINs, indexes 0 to 2 pass and 3 throws.
    if (ulIndex >= pinCount())
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    APL_ReaderLock lock(*m_reader);
    return calReader().GetPin(ulIndex);
}

unsigned long APL_SmartCard::pinStatus(const tPin& pin) {
    APL_ReaderLock lock(*m_reader);
    return calReader().PinStatus(pin);
}

bool APL_SmartCard::pinCmd(tPinOperation operation, const tPin& pin, const char* csPin1, const char* csPin2,
                           unsigned long& ulRemaining, bool bShowDlg, void* wndGeometry) {
    std::string pin1 = csPin1 != nullptr ? csPin1 : "";
    // Declared after its string, so it is destroyed first, while the string still exists. The same
    // order holds for the second PIN.
    CWipeOnExit<std::string> wipePin1(pin1);
    std::string pin2 = csPin2 != nullptr ? csPin2 : "";
    CWipeOnExit<std::string> wipePin2(pin2);
    APL_ReaderLock lock(*m_reader);
    return calReader().PinCmd(operation, pin, pin1, pin2, ulRemaining, bShowDlg, wndGeometry, 0);
}

unsigned long APL_SmartCard::certificateCount() {
    uint32_t count = m_certificateCount;
    if (count != UNKNOWN_COUNT)
        return count;
    {
        APL_ReaderLock lock(*m_reader);
        // The card lists its root CA certificate last; the card object leaves it out.
        const unsigned long calCount = calReader().CertCount();
        // Five listed certificates give 4. The test for zero matters: 0 - 1 would wrap round, and
        // its low 32 bits equal UNKNOWN_COUNT. An exception from the card layer leaves the count
        // unknown, so the next call asks again.
        count = calCount > 0 ? static_cast<uint32_t>(calCount - 1) : 0;
    }
    m_certificateCount = count;
    return count;
}

APL_Certifs* APL_SmartCard::getCertificates() {
    if (APL_Certifs* certifs = m_certifs)
        return certifs;
    CMutexGuard guard(&m_cardMutex);
    if (APL_Certifs* certifs = m_certifs)
        return certifs;
    const unsigned long count = certificateCount();
    // A card class that finds its certificates in its certificate files fills the store while it
    // counts them.
    if (APL_Certifs* certifs = m_certifs)
        return certifs;
    // Until release the unique_ptr owns the store: if a step below throws, the partial store is
    // deleted, m_certifs stays null and the next call starts over.
    std::unique_ptr<APL_Certifs> certifs(new APL_Certifs(this));
    for (unsigned long i = 0; i < count; i++)
        certifs->getCertFromCard(i);
    certifs->linkChains();
    certifs->loadCertificatesDirectory();
    certifs->addBuiltinRootWhereChainsEnd();
    certifs->initSODCAs();
    for (unsigned long i = 0; i < count; i++)
        certifs->getCertFromCard(i);
    // Published only when complete, because other threads read this pointer without taking the
    // mutex.
    m_certifs = certifs.release();
    return m_certifs;
}

tCert APL_SmartCard::getP15Cert(unsigned long ulIndex) {
    // The bound is the reduced count: with five certificates listed on the card, index 4, the
    // last, is refused.
    if (ulIndex >= certificateCount())
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    APL_ReaderLock lock(*m_reader);
    return calReader().GetCert(ulIndex);
}

}  // namespace Velna
