// The card's other documents: APL_SodEid, the security object file as XML, CSV and TLV of its
// bytes (under APL_Biometric), and APL_DocVersionInfo, the card, applet and personalisation
// versions (the card-information record and the token information file).
#ifndef JURN_APPLAYER_CARDDOCUMENTS_H
#define JURN_APPLAYER_CARDDOCUMENTS_H

#include "applayer/card/XMLDoc.h"

namespace Velna {

class APL_EIDCard;

class APL_Biometric : public APL_XMLDoc {
public:
    ~APL_Biometric() override;

protected:
    APL_Biometric() = default;
};

class APL_SodEid : public APL_Biometric {
public:
    explicit APL_SodEid(APL_EIDCard* card);
    ~APL_SodEid() override;

    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override;
    // Tag 5: the file's bytes.
    CByteArray getTLV() override;

    // The security object file's bytes (empty when it cannot be shown).
    const CByteArray& getData();

private:
    APL_EIDCard* m_card;
};

class APL_DocVersionInfo : public APL_XMLDoc {
public:
    explicit APL_DocVersionInfo(APL_EIDCard* card);
    ~APL_DocVersionInfo() override;

    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override;
    // Tag 6: the card-information record; tag 7: the token information file.
    CByteArray getTLV() override;

    const char* getSerialNumber();
    const char* getTokenLabel();
    // The card-information record's fields; null when it cannot be shown.
    const char* getComponentCode();
    const char* getOsNumber();
    const char* getOsVersion();
    const char* getSoftmaskNumber();
    const char* getSoftmaskVersion();
    const char* getAppletVersion();
    const char* getGlobalOsVersion();
    const char* getAppletInterfaceVersion();
    const char* getPKCS1Support();
    const char* getKeyExchangeVersion();
    const char* getAppletLifeCicle();
    // The token information's fields; empty when it cannot be shown.
    const char* getGraphicalPersonalisation();
    const char* getElectricalPersonalisation();
    const char* getElectricalPersonalisationInterface();

private:
    APL_EIDCard* m_card;
};

}  // namespace Velna

#endif
