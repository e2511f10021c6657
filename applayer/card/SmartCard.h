// APL_SmartCard: a card with PINs and certificates (PKCS#15). The PIN list is made on first use
// and kept for the card's life; the PIN and certificate counts are asked once and kept.
#ifndef JURN_APPLAYER_SMARTCARD_H
#define JURN_APPLAYER_SMARTCARD_H

#include "applayer/card/Card.h"
#include "cardlayer/CardLayerConst.h"
#include "cardlayer/P15Objects.h"

#include <atomic>
#include <cstdint>

namespace Velna {

class APL_CardFile_Info;
class APL_Certifs;
class APL_Pin;
class APL_Pins;
class APLPublicKey;

class APL_SmartCard : public APL_Card {
public:
    ~APL_SmartCard() override;

    using APL_Card::readFile;
    using APL_Card::sendAPDU;
    using APL_Card::writeFile;
    // With a PIN object and a PIN, the PIN is verified first (its outcome is not looked at), then
    // the plain operation runs; the readFile form reads the whole file.
    virtual CByteArray sendAPDU(const CByteArray& cmd, APL_Pin* pin, const char* csPinCode);
    virtual unsigned long readFile(const char* csPath, CByteArray& oData, APL_Pin* pin, const char* csPinCode);
    virtual bool writeFile(const char* csPath, const CByteArray& oData, APL_Pin* pin, const char* csPinCode,
                           unsigned long ulOffset = 0);

    void selectApplication(const CByteArray& applicationId) const;

    // The card layer's PIN count, asked once; 0 when it cannot be read.
    virtual unsigned long pinCount();
    virtual APL_Pins* getPins();
    // VELNA_ERR_CHECK for an index not below pinCount().
    virtual tPin getPin(unsigned long ulIndex);
    // Tries left.
    virtual unsigned long pinStatus(const tPin& pin);
    virtual APLPublicKey* getRootCAPubKey() = 0;
    // An empty or null PIN is asked by dialog or on the PIN pad. False when the card refused the
    // PIN, with the tries left in ulRemaining.
    virtual bool pinCmd(tPinOperation operation, const tPin& pin, const char* csPin1, const char* csPin2,
                        unsigned long& ulRemaining, bool bShowDlg = true, void* wndGeometry = nullptr);
    // The card layer's certificate count less one, asked once.
    virtual unsigned long certificateCount();
    // The certificate store, made once: the card's certificates linked to their issuers, the
    // certificates directory, and the security object's CA list.
    virtual APL_Certifs* getCertificates();
    // VELNA_ERR_CHECK for an index not below certificateCount().
    virtual tCert getP15Cert(unsigned long ulIndex);
    virtual const char* getSerialNumber() = 0;
    virtual const char* getTokenLabel() = 0;

protected:
    explicit APL_SmartCard(APL_ReaderContext* reader);

    // Kept counts; UNKNOWN_COUNT until asked.
    static const uint32_t UNKNOWN_COUNT = 0xFFFFFFFF;
    std::atomic<uint32_t> m_certificateCount{UNKNOWN_COUNT};
    std::atomic<APLPublicKey*> m_rootCAPubKey{nullptr};   // made by the card class, owned here
    std::atomic<APL_CardFile_Info*> m_fileInfo{nullptr};  // made by the card class, owned here

private:
    void verifyFirst(APL_Pin* pin, const char* csPinCode);

    std::atomic<APL_Pins*> m_pins{nullptr};
    std::atomic<APL_Certifs*> m_certifs{nullptr};
    std::atomic<uint32_t> m_pinCount{UNKNOWN_COUNT};
};

}  // namespace Velna

#endif
