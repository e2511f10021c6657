// APL_EIDCard: the national card, identity card or residence permit. Made by the reader context
// for a card of a known kind; nothing is read from the card at construction. Texts and keys read
// from the card are kept for the card's life.
#ifndef JURN_APPLAYER_EIDCARD_H
#define JURN_APPLAYER_EIDCARD_H

#include "applayer/SmartCard.h"

#include <atomic>
#include <string>

namespace Velna {

class APL_CardFile_Certificate;
class APL_CardFile_Info;

class APL_EIDCard : public APL_SmartCard {
public:
    // VELNA_ERR_CHECK when the application layer has no cryptographic framework.
    APL_EIDCard(APL_ReaderContext* reader, APL_CardType cardType);
    ~APL_EIDCard() override;

    APL_CardType getType() const override { return m_cardType; }
    const CByteArray& getRawData(APL_RawDataType type) override;
    // The root CA key: modulus and exponent as the card's key record holds them;
    // VELNA_ERR_CARDTYPE_UNKNOWN for a card of no known kind.
    APLPublicKey* getRootCAPubKey() override;
    const char* getSerialNumber() override;
    const char* getTokenLabel() override;
    // The card layer's count; when it cannot tell, the certificate files that load, each added to
    // the certificate store as it is found.
    unsigned long certificateCount() override;

    // The card-information record (the card hands none out: it never maps).
    APL_CardFile_Info* getFileInfo();

    bool Activate(const char* activationCode, CByteArray& bcdDate, bool blockActivationCode);
    unsigned long getActivateTriesLeft();

    // Whether the identity data is checked against the security object (on until switched off);
    // the identity and security-object files follow this switch.
    void doSODCheck(bool check);
    bool getSODCheck() const { return m_sodCheck; }

private:
    // The kept text, read under the card mutex on first use.
    const char* keptText(std::string& text, std::string (CReader::*read)());

    APL_CardType m_cardType;
    std::string m_serialNumber;
    std::string m_tokenLabel;
    std::atomic<bool> m_sodCheck{true};
    // The certificate files, in the order of CERTIFICATE_FILES (EIDCard.cpp); made by the count's
    // fallback, under the card mutex.
    APL_CardFile_Certificate* m_certFiles[4] = {};
};

}  // namespace Velna

#endif
