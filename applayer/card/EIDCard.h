// APL_EIDCard: the national card, identity card or residence permit. Made by the reader context
// for a card of a known kind; nothing is read from the card at construction. Texts and keys read
// from the card are kept for the card's life.
#ifndef JURN_APPLAYER_EIDCARD_H
#define JURN_APPLAYER_EIDCARD_H

#include "applayer/card/SmartCard.h"

#include <atomic>
#include <string>

namespace Velna {

class APL_CardFile_Certificate;
class APL_CardFile_Info;
class APL_DocEId;
class APL_DocVersionInfo;
class APL_EidFile_ID;
class APL_EidFile_PersoData;
class APL_EidFile_Photo;
class APL_EidFile_Sod;
class APL_EidFile_TokenInfo;
class APL_EidFile_Trace;
class APL_PersonalNotesEId;
class APL_QVXML_Doc;
class APL_SodEid;
class APL_XmlUserRequestedInfo;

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

    // The raw bytes of one file each (empty when the file cannot be shown); the references stay
    // valid as long as the file objects, that is the card object.
    const CByteArray& getRawData_Id();
    const CByteArray& getRawData_Trace();
    const CByteArray& getRawData_Sod();
    const CByteArray& getRawData_CardInfo();
    const CByteArray& getRawData_TokenInfo();
    const CByteArray& getRawData_PersoData(const char* csPath = "3F005F00EF05");

    // The documents, each made once and kept for the card's life.
    APL_DocEId* getID();
    APL_SodEid* getSod();
    APL_DocVersionInfo* getDocInfo();
    // A new selected-fields document over the caller's selection; the previous one is deleted.
    APL_QVXML_Doc* getXmlQVDoc(APL_XmlUserRequestedInfo& selection);
    // Notes paths: 3F005F00EF05, 3F005F00EF06, 3F005F00EF07; any other gives VELNA_ERR_CHECK.
    APL_PersonalNotesEId* getPersonalNotes(const char* csPath);
    APL_EidFile_PersoData* getFilePersoData(const char* csPath);

    // The card files the documents read, each made once. The trace file is read anew at every
    // request (the activation may change while the card is in).
    APL_EidFile_ID* getFileID();
    APL_EidFile_Sod* getFileSod();
    APL_EidFile_Photo* getFilePhoto();
    APL_EidFile_TokenInfo* getFileTokenInfo();
    APL_EidFile_Trace* getFileTrace();

    // The trace file's activation flag; false when it cannot be shown.
    bool isActive();

    bool Activate(const char* activationCode, CByteArray& bcdDate, bool blockActivationCode);
    unsigned long getActivateTriesLeft();

    // Whether the identity data and the photo are checked against the security object (on until
    // switched off): every file with a check follows the switch, those made later too.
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

    // Card files and documents, made once (checked before and after taking the card mutex).
    std::atomic<APL_EidFile_ID*> m_fileID{nullptr};
    std::atomic<APL_EidFile_Sod*> m_fileSod{nullptr};
    std::atomic<APL_EidFile_Photo*> m_filePhoto{nullptr};
    std::atomic<APL_EidFile_TokenInfo*> m_fileTokenInfo{nullptr};
    std::atomic<APL_EidFile_Trace*> m_fileTrace{nullptr};
    std::atomic<APL_EidFile_PersoData*> m_filePersoData[3] = {};
    std::atomic<APL_DocEId*> m_docID{nullptr};
    std::atomic<APL_SodEid*> m_docSod{nullptr};
    std::atomic<APL_DocVersionInfo*> m_docInfo{nullptr};
    std::atomic<APL_PersonalNotesEId*> m_docNotes[3] = {};
    APL_QVXML_Doc* m_docQV = nullptr;  // replaced under the card mutex
};

}  // namespace Velna

#endif
