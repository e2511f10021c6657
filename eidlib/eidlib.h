// jurn-lib: the public C++ interface to the national identity card.
//
// Start from QUARN_ReaderSet::instance(): it lists the readers and hands out a QUARN_ReaderContext
// per reader, which hands out the card in it (QUARN_EIDCard), which hands out its PINs,
// certificates and documents. Everything handed out by reference belongs to the object it came
// from and is freed with it; never delete it. A caller creates and deletes only QUARN_ByteArray
// objects (and the other classes with public constructors). Call QUARN_ReaderSet::releaseSDK()
// before the program ends.
//
// Calls on the objects of one reader are serialised, whichever object of that reader they go
// through, and so is the card's part of an MtlsClient's handshake; calls on different readers run
// in parallel.
// Every failure is a QUARN_Exception (or a subclass) thrown by value: catch it by reference. The
// error codes are those of eidErrors.h. After the card in a reader changed, every object obtained
// for the earlier card raises QUARN_ExCardChanged (QUARN_ExNoCardPresent when the reader is empty):
// fetch the card again from its reader context.
//
// A child made by fork() uses the SDK on its own: the reader set (the same QUARN_ReaderSet) hands
// out new objects there, every object obtained before the fork raises QUARN_ExReaderSetChanged, no
// card-event callback of the parent runs, and releaseSDK() ends the child's use only. The parent
// goes on as before.
//
// This header needs nothing but the C++ standard library.
#ifndef JURN_EIDLIB_H
#define JURN_EIDLIB_H

#include <map>
#include <string>
#include <utility>

namespace Velna {

struct QUARN_SharedContext;
class QUARN_ReaderContext;
class QUARN_EIDCard;
class QUARN_Pin;
class QUARN_Pins;
class QUARN_Certificate;
class QUARN_Certificates;
class QUARN_PublicKey;

// ---------------------------------------------------------------------------------------------
// Exceptions

class QUARN_Exception {
public:
    explicit QUARN_Exception(long lError);
    // An error about one file (a document of a PDF batch, the settings file that a setting could not
    // be saved in): file is its path (UTF-8).
    QUARN_Exception(long lError, const std::string& file);
    // The same, with the cause in the system's words ("Permission denied").
    QUARN_Exception(long lError, const std::string& file, const std::string& cause);
    QUARN_Exception(const QUARN_Exception& other);
    QUARN_Exception& operator=(const QUARN_Exception& other);
    virtual ~QUARN_Exception();

    long GetError() const;
    // The English message of the code, followed by the cause in brackets when there is one, and by
    // ": " and the file's path when the error is about one file: "Error getting or writing config
    // data (Permission denied): /home/ana/.config/jurn/registry". Valid until the next call or the
    // exception's end.
    const char* GetMessage();
    // That file's path, empty when the error is about no particular file; valid while the exception
    // lives.
    const char* GetFile() const;

private:
    long m_lError;
    std::string m_message;
    std::string m_file;
};

// Raised when an internal error carries the code named in the comment.
class QUARN_ExReleaseNeeded : public QUARN_Exception {  // 0xE1D00226
public:
    QUARN_ExReleaseNeeded();
};
class QUARN_ExUnknown : public QUARN_Exception {  // 0xE1D00213
public:
    QUARN_ExUnknown();
};
class QUARN_ExParamRange : public QUARN_Exception {  // 0xE1D00101
public:
    QUARN_ExParamRange();
    // A value out of range for that file (a signature's sector outside the grid of a document's page).
    explicit QUARN_ExParamRange(const std::string& file);
};
class QUARN_ExCmdNotAllowed : public QUARN_Exception {  // 0xE1D00207
public:
    QUARN_ExCmdNotAllowed();
};
class QUARN_ExCmdNotSupported : public QUARN_Exception {  // 0xE1D00202
public:
    QUARN_ExCmdNotSupported();
};
class QUARN_ExNoCardPresent : public QUARN_Exception {  // 0xE1D00205; also: the reader is empty
public:
    QUARN_ExNoCardPresent();
};
class QUARN_ExCardTypeUnknown : public QUARN_Exception {  // 0xE1D00225; also: a card of no known kind
public:
    QUARN_ExCardTypeUnknown();
};
class QUARN_ExCertNoRoot : public QUARN_Exception {  // 0xE1D0022A
public:
    QUARN_ExCertNoRoot();
};
class QUARN_ExBadUsage : public QUARN_Exception {  // 0xE1D00106; also: misuse of an object
public:
    QUARN_ExBadUsage();
};
class QUARN_ExBadTransaction : public QUARN_Exception {  // 0xE1D00227: the reader is busy
public:
    QUARN_ExBadTransaction();
};
class QUARN_ExNoReader : public QUARN_Exception {  // 0xE1D0020B
public:
    QUARN_ExNoReader();
};
class QUARN_ExSOD : public QUARN_Exception {  // 0xE1D01C01 to 0xE1D01C09: the security object check
public:
    explicit QUARN_ExSOD(long lError);
};
// Raised by the SDK itself, each with a code of its own.
class QUARN_ExCardBadType : public QUARN_Exception {  // 0xE1D02003
public:
    QUARN_ExCardBadType();
};
// 0xE1D02002: an object obtained before releaseReaders() or releaseSDK(): its reader is gone (a
// reader object released by releaseReaders() still stops its reader's callbacks). Also
// raised by every call that a card-event callback makes while releaseSDK() runs, and in a child made
// by fork() by the objects obtained before the fork.
class QUARN_ExReaderSetChanged : public QUARN_Exception {
public:
    QUARN_ExReaderSetChanged();
};
// 0xE1D02001: an object obtained for a card that is no longer in the reader.
class QUARN_ExCardChanged : public QUARN_Exception {
public:
    QUARN_ExCardChanged();
};
class QUARN_ExCertNoIssuer : public QUARN_Exception {  // 0xE1D02004
public:
    QUARN_ExCertNoIssuer();
};
class QUARN_ExDocTypeUnknown : public QUARN_Exception {  // 0xE1D02005
public:
    QUARN_ExDocTypeUnknown();
};
class QUARN_ExFileTypeUnknown : public QUARN_Exception {  // 0xE1D02006
public:
    QUARN_ExFileTypeUnknown();
};

// ---------------------------------------------------------------------------------------------
// Object base

// The base of every SDK object. Internal: a caller uses the derived classes only.
class QUARN_Object {
public:
    virtual ~QUARN_Object() = 0;

protected:
    QUARN_Object(const QUARN_SharedContext* context, void* impl);

    // Raises QUARN_ExReaderSetChanged, QUARN_ExNoReader, QUARN_ExCardChanged or
    // QUARN_ExNoCardPresent when the reader or the card is no longer the one this object was made for.
    void verifyContext();
    QUARN_Object* getObject(unsigned long key);
    void setObject(unsigned long key, QUARN_Object* child);
    void deleteObject(unsigned long key);
    void addObject(QUARN_Object* child);
    QUARN_Object* getObjectByImpl(const void* impl);
    void detachObject();
    void deleteAllObjects();

    bool m_delimpl;
    void* m_impl;
    unsigned long m_ulIndexExtAdd;
    std::map<unsigned long, QUARN_Object*> m_objects;
    QUARN_SharedContext* m_context;

private:
    QUARN_Object(const QUARN_Object&);
    QUARN_Object& operator=(const QUARN_Object&);

    friend class QUARN_ObjectAccess;
};

// ---------------------------------------------------------------------------------------------
// Bytes

class QUARN_ByteArray : public QUARN_Object {
public:
    QUARN_ByteArray();
    QUARN_ByteArray(const unsigned char* pucData, unsigned long ulSize);
    QUARN_ByteArray(const QUARN_ByteArray& bytearray);
    virtual ~QUARN_ByteArray();
    QUARN_ByteArray& operator=(const QUARN_ByteArray& bytearray);

    unsigned long Size() const;
    const unsigned char* GetBytes() const;
    bool Equals(const QUARN_ByteArray& bytearray) const;
    // An array handed out by reference (a view on the card's data: getCertData, getData,
    // getphoto..., getCardAuthKeyModulus, ...) holds its own copy of the bytes, taken when it was
    // handed out: Size, GetBytes, Equals and copies read it without asking the card. One rule for
    // every end, releaseReaders (either form) and releaseSDK alike: they answer until the next
    // releaseSDK() after that end, which may free the view; writeToFile refuses as every other call
    // does. (Its card's releaseCard(true) frees it at once.) Append and Clear raise
    // QUARN_ExBadUsage on a view.
    void Append(const unsigned char* pucData, unsigned long ulSize);
    void Append(const QUARN_ByteArray& data);
    void Clear();
    // False when the file cannot be written.
    bool writeToFile(const char* csFilePath);

protected:
    QUARN_ByteArray(const QUARN_SharedContext* context, void* impl);

private:
    friend class QUARN_ObjectAccess;
    // A view's own copy of the card's bytes, which Size, GetBytes and Equals read without asking
    // the reader; null for the caller's arrays.
    void* m_viewBytes;
};

// ---------------------------------------------------------------------------------------------
// Documents

class QUARN_XMLDoc : public QUARN_Object {
public:
    virtual ~QUARN_XMLDoc();
    // The object's data as XML, CSV or TLV.
    virtual QUARN_ByteArray getXML();
    virtual QUARN_ByteArray getCSV();
    virtual QUARN_ByteArray getTLV();
    // False when the file cannot be written.
    virtual bool writeXmlToFile(const char* csFilePath);
    virtual bool writeCsvToFile(const char* csFilePath);
    virtual bool writeTlvToFile(const char* csFilePath);

protected:
    QUARN_XMLDoc(const QUARN_SharedContext* context, void* impl, void* exportDoc);

private:
    void* m_exportDoc;  // the object that renders the exports
};

class QUARN_Crypto : public QUARN_XMLDoc {
public:
    virtual ~QUARN_Crypto() = 0;

protected:
    QUARN_Crypto(const QUARN_SharedContext* context, void* impl, void* exportDoc);
};

class QUARN_PublicKey : public QUARN_Object {
public:
    virtual ~QUARN_PublicKey();
    QUARN_ByteArray& getCardAuthKeyModulus();
    QUARN_ByteArray& getCardAuthKeyExponent();

protected:
    QUARN_PublicKey(const QUARN_SharedContext* context, void* impl);

private:
    QUARN_ByteArray& view(void* bytes);
    friend class QUARN_ObjectAccess;
};

// ---------------------------------------------------------------------------------------------
// Identity data

class QUARN_Photo;

class QUARN_Biometric : public QUARN_XMLDoc {
public:
    virtual ~QUARN_Biometric() = 0;

protected:
    QUARN_Biometric(const QUARN_SharedContext* context, void* impl, void* exportDoc);
};

// The identity file's fields; a field is empty when the card's file cannot be shown.
class QUARN_EId : public QUARN_XMLDoc {
public:
    virtual ~QUARN_EId();
    const char* getDocumentVersion();
    const char* getDocumentType();
    const char* getCountry();
    const char* getGivenName();
    const char* getSurname();
    const char* getGender();
    const char* getDateOfBirth();
    const char* getNationality();
    const char* getDocumentPAN();
    const char* getValidityBeginDate();
    const char* getValidityEndDate();
    const char* getHeight();
    const char* getDocumentNumber();
    const char* getCivilianIdNumber();
    const char* getResidence();
    const char* getPlaceOfBirth();
    const char* getKindOfTitle();
    const char* getIssuingEntity();
    const char* getGivenNameFather();
    const char* getSurnameFather();
    const char* getGivenNameMother();
    const char* getSurnameMother();
    // Both parents in one text: "<father> * <mother>".
    const char* getParents();
    const char* getLocalofRequest();
    const char* getMRZ1();
    const char* getMRZ2();
    const char* getMRZ3();
    const char* getAccidentalIndications();
    const char* getValidation();
    QUARN_Photo& getPhotoObj();
    QUARN_PublicKey& getCardAuthKeyObj();

protected:
    QUARN_EId(const QUARN_SharedContext* context, void* impl);

private:
    friend class QUARN_ObjectAccess;
};

// The card's version data; the card-information texts are null when that file cannot be shown.
class QUARN_CardVersionInfo : public QUARN_XMLDoc {
public:
    virtual ~QUARN_CardVersionInfo();
    const char* getSerialNumber();
    const char* getTokenLabel();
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
    const char* getAppletLifeCycle();
    const char* getGraphicalPersonalisation();
    const char* getElectricalPersonalisation();
    const char* getElectricalPersonalisationInterface();

protected:
    QUARN_CardVersionInfo(const QUARN_SharedContext* context, void* impl);

private:
    friend class QUARN_ObjectAccess;
};

// The card's security object.
class QUARN_Sod : public QUARN_Biometric {
public:
    virtual ~QUARN_Sod();
    const QUARN_ByteArray& getData();

protected:
    QUARN_Sod(const QUARN_SharedContext* context, void* impl);

private:
    friend class QUARN_ObjectAccess;
};

// The holder's photo: as stored (JPEG 2000), as PNG, and the parts of its header.
class QUARN_Photo : public QUARN_Object {
public:
    virtual ~QUARN_Photo();
    QUARN_ByteArray& getphotoRAW();
    QUARN_ByteArray& getphoto();
    QUARN_ByteArray& getphotoCbeff();
    QUARN_ByteArray& getphotoFacialrechdr();
    QUARN_ByteArray& getphotoFacialinfo();
    QUARN_ByteArray& getphotoImageinfo();

protected:
    QUARN_Photo(const QUARN_SharedContext* context, void* impl);

private:
    QUARN_ByteArray& view(void* bytes);
    friend class QUARN_ObjectAccess;
};

// ---------------------------------------------------------------------------------------------
// Selected-fields export

// The fields a selection may name (the element each chooses: the same name with _ELEMENT).
enum XMLUserData {
    XML_PHOTO = 0,
    XML_NAME,
    XML_GIVEN_NAME,
    XML_SURNAME,
    XML_NIC,
    XML_EXPIRY_DATE,
    XML_GENDER,
    XML_HEIGHT,
    XML_NATIONALITY,
    XML_DATE_OF_BIRTH,
    XML_GIVEN_NAME_FATHER,
    XML_SURNAME_FATHER,
    XML_GIVEN_NAME_MOTHER,
    XML_SURNAME_MOTHER,
    XML_ACCIDENTAL_INDICATIONS,
    XML_DOCUMENT_NO,
    XML_TAX_NO,
    XML_SOCIAL_SECURITY_NO,
    XML_HEALTH_NO,
    XML_MRZ1,
    XML_MRZ2,
    XML_MRZ3,
    XML_CARD_VERSION,
    XML_CARD_NUMBER_PAN,
    XML_ISSUING_DATE,
    XML_ISSUING_ENTITY,
    XML_DOCUMENT_TYPE,
    XML_LOCAL_OF_REQUEST,
    XML_VERSION,
    XML_DISTRICT,
    XML_MUNICIPALITY,
    XML_CIVIL_PARISH,
    XML_ABBR_STREET_TYPE,
    XML_STREET_TYPE,
    XML_STREET_NAME,
    XML_ABBR_BUILDING_TYPE,
    XML_BUILDING_TYPE,
    XML_DOOR_NO,
    XML_FLOOR,
    XML_SIDE,
    XML_PLACE,
    XML_LOCALITY,
    XML_ZIP4,
    XML_ZIP3,
    XML_POSTAL_LOCALITY,
    XML_PERSONAL_NOTES,
};

// Element names of the selected-fields document.
const char* const XML_ROOT_ELEMENT = "fasko";
const char* const XML_ROOT_ELEMENT_ATTR_TIMESTAMP = "timestamp";
const char* const XML_ROOT_ELEMENT_ATTR_SERVERNAME = "servername";
const char* const XML_ROOT_ELEMENT_ATTR_SERVERADDRESS = "serveraddress";
const char* const XML_ROOT_ELEMENT_ATTR_TOKENID = "tokenid";
const char* const XML_ROOT_S = "<fasko ";
const char* const XML_ROOT_E = ">\n";
const char* const XML_BASIC_INFO_ELEMENT = "basicInformation";
const char* const XML_CIVIL_INFO_ELEMENT = "CivilInformation";
const char* const XML_IDENTIFICATION_NUMBERS_ELEMENT = "IdentificationNumbers";
const char* const XML_CARD_VALUES_ELEMENT = "CardValues";
const char* const XML_ADDRESS_ELEMENT = "Address";
const char* const XML_PHOTO_ELEMENT = "photo";
const char* const XML_NAME_ELEMENT = "name";
const char* const XML_GIVEN_NAME_ELEMENT = "givenName";
const char* const XML_SURNAME_ELEMENT = "surname";
const char* const XML_NIC_ELEMENT = "nic";
const char* const XML_EXPIRY_DATE_ELEMENT = "expiryDate";
const char* const XML_GENDER_ELEMENT = "sex";
const char* const XML_HEIGHT_ELEMENT = "height";
const char* const XML_NATIONALITY_ELEMENT = "nationality";
const char* const XML_DATE_OF_BIRTH_ELEMENT = "dateOfBirth";
const char* const XML_GIVEN_NAME_FATHER_ELEMENT = "givenNameFather";
const char* const XML_SURNAME_FATHER_ELEMENT = "surnameFather";
const char* const XML_GIVEN_NAME_MOTHER_ELEMENT = "givenNameMother";
const char* const XML_SURNAME_MOTHER_ELEMENT = "surnameMother";
const char* const XML_ACCIDENTAL_INDICATIONS_ELEMENT = "notes";
const char* const XML_DOCUMENT_NO_ELEMENT = "DocumentNo";
const char* const XML_TAX_NO_ELEMENT = "TaxNo";
const char* const XML_SOCIAL_SECURITY_NO_ELEMENT = "SocialSecurityNo";
const char* const XML_HEALTH_NO_ELEMENT = "HealthNo";
const char* const XML_MRZ1_ELEMENT = "mrz1";
const char* const XML_MRZ2_ELEMENT = "mrz2";
const char* const XML_MRZ3_ELEMENT = "mrz3";
const char* const XML_CARD_VERSION_ELEMENT = "cardVersion";
const char* const XML_CARD_NUMBER_PAN_ELEMENT = "cardNumberPAN";
const char* const XML_ISSUING_DATE_ELEMENT = "issuingDate";
const char* const XML_ISSUING_ENTITY_ELEMENT = "issuingEntity";
const char* const XML_DOCUMENT_TYPE_ELEMENT = "documentType";
const char* const XML_LOCAL_OF_REQUEST_ELEMENT = "localOfRequest";
const char* const XML_VERSION_ELEMENT = "version";
const char* const XML_DISTRICT_ELEMENT = "district";
const char* const XML_MUNICIPALITY_ELEMENT = "municipality";
const char* const XML_CIVIL_PARISH_ELEMENT = "civilParish";
const char* const XML_ABBR_STREET_TYPE_ELEMENT = "abrStreetType";
const char* const XML_STREET_TYPE_ELEMENT = "streetType";
const char* const XML_STREET_NAME_ELEMENT = "streetName";
const char* const XML_ABBR_BUILDING_TYPE_ELEMENT = "abrBuildingType";
const char* const XML_BUILDING_TYPE_ELEMENT = "buildingType";
const char* const XML_DOOR_NO_ELEMENT = "doorNo";
const char* const XML_FLOOR_ELEMENT = "floor";
const char* const XML_SIDE_ELEMENT = "side";
const char* const XML_PLACE_ELEMENT = "place";
const char* const XML_LOCALITY_ELEMENT = "locality";
const char* const XML_ZIP4_ELEMENT = "zip4";
const char* const XML_ZIP3_ELEMENT = "zip3";
const char* const XML_POSTAL_LOCALITY_ELEMENT = "postalLocality";
const char* const XML_PERSONAL_NOTES_ELEMENT = "userNotes";
const char* const XML_FOREIGN_COUNTRY_ELEMENT = "foreignCountry";
const char* const XML_FOREIGN_ADDRESS_ELEMENT = "foreignAddress";
const char* const XML_FOREIGN_CITY_ELEMENT = "foreignCity";
const char* const XML_FOREIGN_REGION_ELEMENT = "foreignRegion";
const char* const XML_FOREIGN_LOCALITY_ELEMENT = "foreignLocality";
const char* const XML_FOREIGN_POSTAL_CODE_ELEMENT = "foreignPostalCode";

// A caller's choice of fields for QUARN_EIDCard::getXmlQVDoc, with the optional attributes of the
// root element (a null text leaves its attribute out). It must outlive the documents made from it.
class QUARN_XmlUserRequestedInfo : public QUARN_Object {
public:
    QUARN_XmlUserRequestedInfo();
    QUARN_XmlUserRequestedInfo(const char* timeStamp, const char* serverName, const char* serverAddress);
    QUARN_XmlUserRequestedInfo(const char* timeStamp, const char* serverName, const char* serverAddress,
                               const char* tokenId);
    virtual ~QUARN_XmlUserRequestedInfo();
    // Adding a field again changes nothing.
    void add(XMLUserData xmlUData);

private:
    void* m_selection;
    friend class QUARN_EIDCard;
};

// The selected-fields document; valid until the next getXmlQVDoc on its card.
class QUARN_QVXML_Doc : public QUARN_XMLDoc {
public:
    virtual ~QUARN_QVXML_Doc();
    // The XML text, made anew at each call; valid until the next call.
    const char* getQVXML();

protected:
    QUARN_QVXML_Doc(const QUARN_SharedContext* context, void* impl);

private:
    std::string m_xml;
    friend class QUARN_ObjectAccess;
};

// ---------------------------------------------------------------------------------------------
// PINs

enum QUARN_PinUsage {
    QUARN_PIN_USG_UNKNOWN = 0,
    QUARN_PIN_USG_AUTH = 1,
    QUARN_PIN_USG_SIGN = 2,
    QUARN_PIN_USG_GENERIC = 3,
};

class QUARN_Pins : public QUARN_Crypto {
public:
    virtual ~QUARN_Pins();
    unsigned long count();
    // QUARN_ExParamRange when the card has no such PIN.
    QUARN_Pin& getPinByNumber(unsigned long ulIndex);
    QUARN_Pin& getPinByPinRef(unsigned long pinRef);

protected:
    QUARN_Pins(const QUARN_SharedContext* context, void* impl);

private:
    friend class QUARN_ObjectAccess;
};

class QUARN_Pin : public QUARN_Crypto {
public:
    static const unsigned long AUTH_PIN = 0x81;
    static const unsigned long SIGN_PIN = 0x82;
    static const unsigned long ADDR_PIN = 0x83;
    static const unsigned long UNLOCK_FLAG_SAME_PIN = 0;
    static const unsigned long UNLOCK_FLAG_NEW_PIN = 1;
    static const unsigned long UNLOCK_FLAG_PUK_MERGE = 2;
    static const unsigned long UNLOCK_FLAG_NEW_PIN_NO_ASKPIN = 5;

    virtual ~QUARN_Pin();

    unsigned long getIndex();
    unsigned long getType();
    unsigned long getId();
    unsigned long getPinRef();
    unsigned long getFlags();
    const char* getLabel();
    QUARN_PinUsage getUsageCode();
    // -1 when the card cannot tell.
    long getTriesLeft();
    unsigned long getTriesLeftPuk();
    // "Authentication PIN", "Signature PIN", "Address PIN" for ids 1 to 3, else "Unknown".
    const char* getLabelById(unsigned long id);

    // An empty PIN is asked from the user (a dialog, or the reader's PIN pad). False when the card
    // refused the PIN; ulRemaining then holds the tries left.
    bool verifyPin();
    bool verifyPin(const char* csPin, unsigned long& ulRemaining, bool bShowDlg = true, void* wndGeometry = 0);
    bool changePin();
    bool changePin(const char* csPin1, const char* csPin2, unsigned long& ulRemaining, const char* PinName,
                   bool bShowDlg = true, void* wndGeometry = 0);
    bool unlockPin(const char* pszPuk, const char* pszNewPin, unsigned long& triesLeft, unsigned long flags);

protected:
    QUARN_Pin(const QUARN_SharedContext* context, void* impl);

private:
    friend class QUARN_ObjectAccess;
};

// ---------------------------------------------------------------------------------------------
// Certificates

enum QUARN_CertifType {
    QUARN_CERTIF_TYPE_UNKNOWN = 0,
    QUARN_CERTIF_TYPE_ROOT = 1,
    QUARN_CERTIF_TYPE_CA = 2,
    QUARN_CERTIF_TYPE_AUTHENTICATION = 3,
    QUARN_CERTIF_TYPE_SIGNATURE = 4,
};

enum QUARN_CertifStatus {
    QUARN_CERTIF_STATUS_UNKNOWN = 0,
    QUARN_CERTIF_STATUS_REVOKED = 1,
    QUARN_CERTIF_STATUS_SUSPENDED = 2,
    QUARN_CERTIF_STATUS_CONNECT = 3,
    QUARN_CERTIF_STATUS_ISSUER = 4,
    QUARN_CERTIF_STATUS_ERROR = 5,
    QUARN_CERTIF_STATUS_VALID = 6,
    QUARN_CERTIF_STATUS_EXPIRED = 7,
};

class QUARN_Certificates : public QUARN_Crypto {
public:
    virtual ~QUARN_Certificates();
    unsigned long countFromCard();
    unsigned long countAll();
    QUARN_Certificate& getCertFromCard(unsigned long ulIndexCard);
    QUARN_Certificate& getCert(unsigned long ulIndexAll);
    QUARN_Certificate& getCert(QUARN_CertifType type);
    QUARN_Certificate& getRootCert();
    QUARN_Certificate& getCACert();
    QUARN_Certificate& getAuthenticationCert();
    QUARN_Certificate& getSignatureCert();
    QUARN_Certificate& addCertificate(QUARN_ByteArray& cert);
    void addToSODCAs(QUARN_ByteArray& cert);
    void resetSODCAs();

protected:
    QUARN_Certificates(const QUARN_SharedContext* context, void* impl);

private:
    QUARN_Certificate& wrapByImpl(void* cert);
    friend class QUARN_ObjectAccess;
};

class QUARN_Certificate : public QUARN_Crypto {
public:
    static const unsigned long CITIZEN_AUTH = 0;
    static const unsigned long CITIZEN_SIGN = 1;
    static const unsigned long SUB_CA = 2;

    virtual ~QUARN_Certificate();
    const char* getLabel();
    unsigned long getID();
    QUARN_CertifType getType();
    QUARN_CertifStatus getStatus();
    const QUARN_ByteArray& getCertData();
    void getFormattedData(QUARN_ByteArray& data);
    bool isRoot();
    bool isTest();
    bool isFromQuarnValidChain();
    bool isFromCard();
    QUARN_Certificate& getIssuer();
    unsigned long countChildren();
    QUARN_Certificate& getChildren(unsigned long ulIndex);
    const char* getSerialNumber();
    const char* getOwnerName();
    const char* getIssuerName();
    const char* getValidityBegin();
    const char* getValidityEnd();
    unsigned long getKeyLength();

protected:
    QUARN_Certificate(const QUARN_SharedContext* context, void* impl);

private:
    QUARN_Certificate& child(unsigned long key, void* cert);
    friend class QUARN_ObjectAccess;
};

// =============================================================================================
// Signing jobs, personal notes and fingerprint data (QUARN_EIDCard's operations below use them)

class PDFSignature;  // the application layer's PDF signing job

// A PDF signing job: one file, or a batch of files, with the options of the visible signature and
// the time-stamp. Fill it, then hand it to QUARN_EIDCard::SignPDF. Used by one thread at a time.
class QUARN_PDFSignature {
public:
    // An empty job, for a batch (addToBatchSigning) or a file given later (setFileSigning).
    QUARN_PDFSignature();
    // A job for one file (UTF-8 path).
    explicit QUARN_PDFSignature(const char* input_path);
    ~QUARN_PDFSignature();

    // Starts over for another single file: page, position, picture and switches back to their start.
    void setFileSigning(const char* input_path);
    // Adds a file to the batch; with last_page the signature goes on that file's last page.
    void addToBatchSigning(const char* input_path);
    void addToBatchSigning(const char* input_path, bool last_page);
    // Whether the signature page of the loaded document is wider than high as displayed.
    bool isLandscapeFormat();
    // The signatures get an RFC 3161 time-stamp.
    void enableTimestamp();
    void enableSmallSignatureFormat();
    // A JPEG picture for the visible signature; the bytes are copied.
    void setCustomImage(unsigned char* image_data, unsigned long image_length);
    void setCustomImage(const QUARN_ByteArray& image_data);
    // The sector numbers used by the signature fields of that page ("3,7"), empty when the job has
    // no document, null when the page does not exist; QUARN_ExParamRange for a page below 1. Valid
    // until the next call on the job.
    const char* getOccupiedSectors(int page);
    // Pages of the job's file (of another file): -1 when it cannot be parsed (or the job has no
    // file), -2 when it is encrypted.
    int getPageCount();
    int getOtherPageCount(const char* input_path);
    // The application layer's job, still owned by this object.
    PDFSignature* getPdfSignature();

private:
    QUARN_PDFSignature(const QUARN_PDFSignature&);
    QUARN_PDFSignature& operator=(const QUARN_PDFSignature&);

    PDFSignature* m_impl;
};

// Any int converts to it; other values are refused.
enum QUARN_Notes : int {
    QUARN_NOTES_PUBLIC = 0,   // readable without a PIN
    QUARN_NOTES_PRIVATE = 1,  // readable after the authentication PIN
};

// The card holder's fingerprint images (WSQ), each empty when the card holds none.
class QUARN_Fingerprints {
public:
    QUARN_Fingerprints(const QUARN_Fingerprints& other);
    QUARN_Fingerprints& operator=(const QUARN_Fingerprints& other);
    ~QUARN_Fingerprints();

    // A new copy on every call.
    QUARN_ByteArray getLeftFingerprint() const;
    QUARN_ByteArray getRightFingerprint() const;
    bool containsLeftFingerprint() const;
    bool containsRightFingerprint() const;

private:
    QUARN_Fingerprints(const QUARN_ByteArray& left, const QUARN_ByteArray& right);

    QUARN_ByteArray m_left;
    QUARN_ByteArray m_right;
    friend class QUARN_EIDCard;
};

// ---------------------------------------------------------------------------------------------
// Cards

enum QUARN_CardType {
    QUARN_CARDTYPE_UNKNOWN = 0,
    QUARN_CARDTYPE_VOB = 1,  // national identity card
    QUARN_CARDTYPE_KAL = 2,  // residence permit
};

class QUARN_Card : public QUARN_Object {
public:
    virtual ~QUARN_Card() = 0;
    virtual QUARN_CardType getType();
    // The card's answer, status word included.
    virtual QUARN_ByteArray sendAPDU(const QUARN_ByteArray& cmd);
    // Signs a 32-byte SHA-256 hash with the signature key (signatureKey true) or the authentication
    // key; the result is the raw RSA signature (PKCS #1 v1.5). Data of another length raises a
    // QUARN_Exception with VELNA_ERR_PARAM_BAD before a PIN is asked.
    virtual QUARN_ByteArray Sign(const QUARN_ByteArray& data, bool signatureKey = false);
    virtual QUARN_ByteArray SignSHA256(const QUARN_ByteArray& data, bool signatureKey = false);
    // A file by its path ("3F005F00EF02"); ulMaxLength 0 reads to the end. Empty when the file
    // cannot be read.
    virtual QUARN_ByteArray readFile(const char* fileID, unsigned long ulOffset = 0, unsigned long ulMaxLength = 0);
    virtual bool writeFile(const char* fileID, const QUARN_ByteArray& out, unsigned long ulOffset = 0);

protected:
    QUARN_Card(const QUARN_SharedContext* context, void* impl);
};

class QUARN_SmartCard : public QUARN_Card {
public:
    virtual ~QUARN_SmartCard() = 0;
    using QUARN_Card::readFile;
    using QUARN_Card::sendAPDU;
    using QUARN_Card::writeFile;
    // With a PIN and its code, the PIN is verified first.
    virtual QUARN_ByteArray sendAPDU(const QUARN_ByteArray& cmd, QUARN_Pin* pin, const char* csPinCode = "");
    virtual long readFile(const char* fileID, QUARN_ByteArray& in, QUARN_Pin* pin = 0, const char* csPinCode = "");
    virtual bool writeFile(const char* fileID, const QUARN_ByteArray& oData, QUARN_Pin* pin, const char* csPinCode,
                           unsigned long ulOffset = 0);
    virtual unsigned long pinCount();
    virtual QUARN_Pins& getPins();
    virtual unsigned long certificateCount();
    virtual QUARN_Certificates& getCertificates();
    void selectApplication(const QUARN_ByteArray& applicationId);

protected:
    QUARN_SmartCard(const QUARN_SharedContext* context, void* impl);
};

class QUARN_MemoryCard : public QUARN_Card {
public:
    virtual ~QUARN_MemoryCard() = 0;

protected:
    QUARN_MemoryCard(const QUARN_SharedContext* context, void* impl);
};

class QUARN_EIDCard : public QUARN_SmartCard {
public:
    virtual ~QUARN_EIDCard();

    QUARN_EId& getID();
    QUARN_Sod& getSod();
    QUARN_CardVersionInfo& getVersionInfo();
    // A new document for the selection; the one an earlier call returned is freed.
    QUARN_QVXML_Doc& getXmlQVDoc(QUARN_XmlUserRequestedInfo& userRequestedInfo);

    QUARN_Certificate& getCert(QUARN_CertifType type);
    QUARN_Certificate& getRootCert();
    QUARN_Certificate& getCACert();
    QUARN_Certificate& getAuthenticationCert();
    QUARN_Certificate& getSignatureCert();
    QUARN_PublicKey& getRootCAPubKey();
    // Whether reading the identity data checks it against the card's security object (on by default).
    void doSODCheck(bool check);

    // ---- Signing, personal notes and fingerprint data ----

    // Signs the job's file (outfile_path: the signed file) or batch (outfile_path: the folder of
    // the signed files). The signature PIN is asked for each signature; in a batch, a PIN typed in
    // the PIN dialog is asked once and kept for the batch's other files, while on a PIN-pad reader
    // it is typed on the keypad for every file (the card asks for it before every signature, and
    // the computer never learns a PIN typed on the keypad). With page and sector both non-zero the
    // signature is visible in that sector of that page: sectors 1 to 18 on an upright page, 1 to
    // 20 on a landscape one, twice as many with the small format; another sector raises
    // QUARN_ExParamRange, both before the PIN is asked. A sector is a column of the page: one
    // narrower than the seal (a narrow page) raises 0xE1D01E08 as a page smaller than the seal does
    // (below). A file that cannot be read, is not a PDF or is damaged (it does not load whole, or
    // its cross-reference table does not hold for an update of a signed file) raises 0xE1D01E05,
    // an encrypted one 0xE1D01E06, a page below 1 or past the last 0xE1D01E07, all before the PIN
    // is asked. In a batch every file is checked so (and for the seal, below) before the PIN is
    // asked for the first, with the very checks and trial preparation its signature makes; and a
    // batch where a signed copy ("name_signed.pdf" in the folder) would replace a file of the
    // batch, an input (its name, or one that leads to it through a link or another spelling of the
    // path) or the copy of another input, raises 0xE1D01E09. A batch refused so writes nothing.
    // Every error about a document names it (GetFile, GetMessage): the file refused, or the one a
    // copy would replace. is_landscape is not used. An output that cannot be written (an empty path, a folder, or a
    // missing folder; for a batch a folder that does not exist) raises 0xE1D00222, a folder that
    // cannot be written 0xE1D00221, both before the PIN is asked. 0 when every file was signed.
    // A time-stamp that cannot be had (enableTimestamp; the authority refuses, answers with something
    // else or not in time) does not undo the signature: the file is signed and saved without a
    // time-stamp, in place under its output name, and then a QUARN_Exception with
    // VELNA_TIMESTAMP_ERROR (0xE1D01E01) is raised. That ends a batch: the files before it are signed
    // with their time-stamps, that one without, the files after it not at all. (SignXadesT writes
    // nothing when its time-stamp fails.)
    int SignPDF(QUARN_PDFSignature& sig_handler, int page, int page_sector, bool is_landscape, const char* location,
                const char* reason, const char* outfile_path);
    // With x and y both 0 or more the signature is visible on that page with its bottom-left
    // corner at (x, y): x a fraction of the page's width from its left edge, y a fraction of its
    // height from its top edge (a signature that would leave the page is moved inside it).
    // Positions and sectors are measured on the page as viewers show it: its crop box (its media
    // box when it has none) turned by its rotation, from that box's corner whatever its numbers. A
    // page smaller than the seal (178 x 90 points, 178 x 45 in the small format; in the sector mode
    // also a sector's box narrower than 178 points) raises 0xE1D01E08 before the PIN is asked, for
    // every file of a batch (before its first file is signed): the seal is never cut, and its
    // rectangle never ends past the page's edge.
    int SignPDF(QUARN_PDFSignature& sig_handler, int page, double coord_x, double coord_y, const char* location,
                const char* reason, const char* outfile_path);

    // One XAdES signature over all the files, written as one ASiC container at output_path; the
    // signature document is returned. The T form adds a signature time-stamp (when none can be had
    // it raises VELNA_TIMESTAMP_ERROR and writes no container), the A form the archival form. An
    // output path that cannot be written raises 0xE1D00222 (or 0xE1D00221 for a folder that cannot
    // be written) before the PIN is asked, as for SignPDF.
    QUARN_ByteArray SignXades(const char* output_path, const char** paths, unsigned int n_paths);
    QUARN_ByteArray SignXadesT(const char* output_path, const char** paths, unsigned int n_paths);
    QUARN_ByteArray SignXadesA(const char* output_path, const char** paths, unsigned int n_paths);
    // One signature and one container per file, in output_dir ("name_ext.asics").
    void SignXadesIndividual(const char* output_dir, const char** paths, unsigned int n_paths);
    void SignXadesTIndividual(const char* output_dir, const char** paths, unsigned int n_paths);
    void SignXadesAIndividual(const char* output_dir, const char** paths, unsigned int n_paths);

    // The notes files hold 1000 bytes: longer notes raise QUARN_ExParamRange. Writing and clearing
    // ask for the authentication PIN. A write that fails raises; the card then holds the earlier
    // notes whole or empty notes, never a mix of the two.
    bool writePersonalNotes(const QUARN_ByteArray& out, QUARN_Notes notes);
    bool clearPersonalNotes(QUARN_Notes notes);
    // The private notes ask for the authentication PIN every time. The text stays valid while the
    // card object lives and until the next read of the same kind.
    const char* readPersonalNotes(QUARN_Notes notes);
    // After the authentication PIN (the code given, or asked when null).
    QUARN_Fingerprints getFingerprintInfo(const char* auth_pinCode);

protected:
    QUARN_EIDCard(const QUARN_SharedContext* context, void* impl);

private:
    bool m_personalNotesReload[3];
    friend class QUARN_ObjectAccess;
};

// ---------------------------------------------------------------------------------------------
// Readers

// Card events: lRet 0, ulState the reader state (low 16 bits the card state, high 16 bits an
// event counter), pvRef as given. Runs on a thread of the library.
// When the card service stops or restarts (or the reader goes away), the callback is called once
// with a non-zero lRet (the error code, as QUARN_Exception::GetError gives them) and ulState 0.
// The registration stays: once the service and the reader are back, calls with lRet 0 go on, the
// first one with the reader's state at that moment (a card put in meanwhile shows there).
typedef void (*tEventCallback)(long lRet, unsigned long ulState, void* pvRef);

class QUARN_ReaderContext : public QUARN_Object {
public:
    virtual ~QUARN_ReaderContext();

    // The text stays readable until the program ends, also once the reader is released or the SDK
    // ended, like the names of QUARN_ReaderSet::readerList.
    const char* getName();
    bool isCardPresent();
    // QUARN_ExNoCardPresent for an empty reader.
    QUARN_CardType getCardType();
    // When the card id differs from ulOldId, writes the current one there and returns true.
    bool isCardChanged(unsigned long& ulOldId);
    QUARN_Card& getCard();
    QUARN_EIDCard& getEIDCard();
    // bool true: frees every card object handed out by this reader context.
    void releaseCard(bool bAllReference = false);
    // Whether the reader has a PIN pad (false while it holds no card).
    bool isPinpad();

    // The callback runs on a thread of its own for every card inserted or removed (and once at the
    // start, with the reader's state), across restarts of the card service (see tEventCallback for
    // the call that reports the service lost). The registration belongs to the reader, not to this
    // object: StopEventCallback ends it through any reader object of the same reader (this one, a
    // later one from getReaderByNum or getReaderByName, or one that releaseReaders released);
    // a handle never given out, or one of another reader (running or ended), raises
    // QUARN_ExParamRange, and a reader object of before a fork() raises QUARN_ExReaderSetChanged in
    // the child. From the return on, the callback is called no more. StopEventCallback returns true
    // once the callback no longer runs: pvRef may then be freed. Every stop of the handle does so,
    // also a second one, one that comes while another stop or releaseSDK() waits, and one of a
    // handle that ended long ago.
    // It returns false, without waiting, only where waiting could never end; the callback is then
    // still running, and pvRef must stay until it returns:
    //  - the callback stops its own handle;
    //  - the callback stops the handle of a callback that is itself waiting, directly or through
    //    other callbacks, for the caller's callback to return: callbacks that stop each other (of
    //    two that do so at the same moment, one gets true and the other false), or one that calls
    //    releaseSDK() (which waits for every other callback: it gets false, the release goes on).
    // A stop made outside any callback always waits, and so returns true. (What a callback waits
    // for outside the SDK, a lock of the caller's, is not seen: a thread must not stop a callback
    // that waits for a lock the thread holds.)
    // A callback may call the SDK as any other thread does: the calls on one reader wait for each
    // other (so a callback waits while another thread works on its reader); while releaseSDK()
    // runs, every call it makes but StopEventCallback raises QUARN_ExReaderSetChanged. A callback
    // may call releaseSDK() and releaseReaders() (see releaseSDK for what it then gives).
    // SetEventCallback raises QUARN_ExReaderSetChanged when releaseSDK() ends the registration
    // while it is being made. The callback may have been called already (it is called at once); the
    // exception comes only once that call has returned, so pvRef may then be freed, and the callback
    // is called no more. (Made inside a callback for which the new callback waits, as when the new
    // callback ends the SDK, the exception comes at once, with the new callback still running.)
    unsigned long SetEventCallback(tEventCallback callback, void* pvRef);
    bool StopEventCallback(unsigned long ulHandle);

    // A card transaction that spans calls; QUARN_ExBadTransaction for a second Begin or an End
    // without Begin.
    void BeginTransaction();
    void EndTransaction();

protected:
    QUARN_ReaderContext(const QUARN_SharedContext* context, void* impl);

private:
    unsigned long m_cardid;
    friend class QUARN_ObjectAccess;
};

class QUARN_ReaderSet : public QUARN_Object {
public:
    static QUARN_ReaderSet& instance();
    static void initSDK(bool bManagementTimes = false);
    // Ends the SDK: every object it handed out refuses its calls from now on and is freed, at the
    // latest by the next releaseSDK() (an object used after that is freed memory); this one frees
    // those of the earlier ends, and the ones releaseReaders(true) let go of. The byte views it
    // handed out (QUARN_ByteArray by reference) are the exception: they hold their own copy of the
    // bytes, and Size, GetBytes, Equals and copies of them answer until they are freed. A later
    // instance() starts anew. Card-event callbacks are stopped first: it waits for a callback that
    // runs (the SDK's calls raise QUARN_ExReaderSetChanged in it from now on) before anything ends.
    // Called outside any callback, it returns only once the SDK has ended: no callback runs any
    // more and the application layer is gone, also when another thread or a callback is ending
    // the SDK at the same time (it then waits for that end). So once it returns, whatever the
    // callbacks were handed may be freed.
    // Called from inside a callback, it cannot wait for that callback; it returns once every other
    // callback has returned, except one that itself waits for the caller's callback (one that
    // stops the caller's handle, or calls releaseSDK() too: of two callbacks that end the SDK at
    // once, one returns while the other's callback still runs). The SDK has then ended, unless
    // another end of the SDK was under way and waits for the caller's callback: that end finishes
    // once the callback has returned. Either way every object of the SDK refuses its calls.
    static void releaseSDK();

    virtual ~QUARN_ReaderSet();

    // Frees the readers' state: every reader object handed out before, with its cards, refuses its
    // calls from now on (QUARN_ExReaderSetChanged), except StopEventCallback; ask for the reader
    // again. The objects themselves stay, their byte views answering, until the next releaseSDK(),
    // which frees them with bAllReference true (the reader set lets go of them at once), or the one
    // after it with false (see releaseSDK). The card-event callbacks registered through them are not
    // stopped: they go on being called, and StopEventCallback ends them through a reader object of
    // the same reader, the released one too.
    void releaseReaders(bool bAllReference = false);
    // True when the readers listed now differ from the reader list kept by readerList, readerCount
    // (with bForceRefresh) or the first listing, or the card service was lost or restarted since
    // that list was made. Asking does not reset it: it stays true until the list is made again.
    bool isReadersChanged() const;
    // Null-terminated; bForceRefresh rebuilds the list when the readers changed. The array and the
    // names in it, like the name getReaderName returns, stay readable until the program ends, also
    // while other threads list the readers anew, release the readers or end the SDK: a later list
    // is another array.
    const char* const* readerList(bool bForceRefresh = false);
    unsigned long readerCount(bool bForceRefresh = false);
    const char* getReaderName(unsigned long ulIndex);
    // The first reader with a card in it, else the first reader. Each reader is asked as a call on
    // it: one at work for another thread is waited for.
    QUARN_ReaderContext& getReader();
    QUARN_ReaderContext& getReaderByName(const char* readerName);
    QUARN_ReaderContext& getReaderByNum(unsigned long ulIndex);
    // The reader whose card has that serial number, each reader asked as getReader asks.
    QUARN_ReaderContext& getReaderByCardSerialNumber(const char* cardSerialNumber);
    bool flushCache();

private:
    QUARN_ReaderSet();
    QUARN_ReaderContext& wrapReader(void* readerContext);
};

inline void QUARN_InitSDK() { QUARN_ReaderSet::initSDK(false); }
inline void QUARN_ReleaseSDK() { QUARN_ReaderSet::releaseSDK(); }

// =============================================================================================
// Settings, logging, proxy look-up and the mutual-TLS client

// The settings by number; each reads one value of the settings store with its built-in default.
// Any int converts to it (numbers that name nothing raise QUARN_ExParamRange).
enum QUARN_Param : int {
    QUARN_PARAM_GENERAL_INSTALLDIR = 0,
    QUARN_PARAM_GENERAL_CACHEDIR = 1,
    QUARN_PARAM_GENERAL_QUARN_CACHEDIR = 2,
    QUARN_PARAM_GENERAL_CERTS_DIR = 3,
    QUARN_PARAM_GENERAL_LANGUAGE = 4,
    QUARN_PARAM_GENERAL_ACTIVATION_SERVER = 5,
    QUARN_PARAM_GENERAL_ACTIVATION_PORT = 6,
    QUARN_PARAM_GENERAL_HOXAN_SERVER = 7,
    QUARN_PARAM_GENERAL_HOXAN_ENDPOINT = 8,
    QUARN_PARAM_GENERAL_HOXAN_PORT = 9,
    QUARN_PARAM_GENERAL_HOXAN_BASIC_AUTH = 10,
    QUARN_PARAM_GENERAL_PINPAD_ENABLED = 16,
    QUARN_PARAM_LOGGING_DIRNAME = 17,
    QUARN_PARAM_LOGGING_PREFIX = 18,
    QUARN_PARAM_LOGGING_FILENUMBER = 19,
    QUARN_PARAM_LOGGING_FILESIZE = 20,
    QUARN_PARAM_LOGGING_LEVEL = 21,
    QUARN_PARAM_LOGGING_GROUP = 22,
    QUARN_PARAM_CERTCACHE_CACHEFILE = 23,
    QUARN_PARAM_CERTCACHE_LINENUMB = 24,
    QUARN_PARAM_CERTCACHE_VALIDITY = 25,
    QUARN_PARAM_CERTCACHE_WAITDELAY = 26,
    QUARN_PARAM_PROXY_HOST = 28,
    QUARN_PARAM_PROXY_PORT = 29,
    QUARN_PARAM_PROXY_USERNAME = 30,
    QUARN_PARAM_PROXY_PWD = 31,
    QUARN_PARAM_PROXY_PACFILE = 32,
    QUARN_PARAM_PROXY_USE_SYSTEM = 33,
    QUARN_PARAM_GUITOOL_STARTWIN = 34,
    QUARN_PARAM_GUITOOL_STARTMINI = 35,
    QUARN_PARAM_GUITOOL_SHOWPIC = 36,
    QUARN_PARAM_GUITOOL_SHOWTBAR = 37,
    QUARN_PARAM_GUITOOL_VIRTUALKBD = 38,
    QUARN_PARAM_GUITOOL_AUTOCARDREAD = 39,
    QUARN_PARAM_GUITOOL_CARDREADNUMB = 40,
    QUARN_PARAM_GUITOOL_REGCERTIF = 41,
    QUARN_PARAM_GUITOOL_REMOVECERTIF = 42,
    QUARN_PARAM_GUITOOL_FILESAVE = 43,
    QUARN_PARAM_GUITOOL_STARTUPDATE = 44,
    QUARN_PARAM_XSIGN_TSAURL = 45,
    QUARN_PARAM_XSIGN_ONLINE = 46,
    QUARN_PARAM_XSIGN_WORKINGDIR = 47,
    QUARN_PARAM_XSIGN_TIMEOUT = 48,
    QUARN_PARAM_GUITOOL_SHOWNOTIFICATION = 49,
    QUARN_PARAM_GUITOOL_USECUSTOMSIGN = 50,
    QUARN_PARAM_GUITOOL_SHOWANIMATIONS = 51,
    QUARN_PARAM_GUITOOL_GRAPHICSACCEL = 52,
    QUARN_PARAM_GUITOOL_SHOWSTARTUPHELP = 53,
    QUARN_PARAM_PROXY_CONNECT_TIMEOUT = 54,
    QUARN_PARAM_AUTOUPDATES_URL = 55,
    QUARN_PARAM_AUTOUPDATES_VERIFY_URL = 56,
};

// Any int converts to it; values outside the list log as critical.
enum QUARN_LogLevel : int {
    QUARN_LOG_LEVEL_CRITICAL = 0,
    QUARN_LOG_LEVEL_ERROR = 1,
    QUARN_LOG_LEVEL_WARNING = 2,
    QUARN_LOG_LEVEL_INFO = 3,
    QUARN_LOG_LEVEL_DEBUG = 4,
};

// One setting. Reads look in the user's settings, then the machine's, then take the default;
// writes go to the user's settings. A text setting read or written as a number (or the other way
// round) raises a QUARN_Exception with VELNA_ERR_PARAM_BAD. Used by one thread at a time.
class QUARN_Config : public QUARN_Object {
public:
    // QUARN_ExParamRange for a number that names no setting.
    explicit QUARN_Config(QUARN_Param Param);
    // A text setting by key and section ("language", "general").
    QUARN_Config(const char* csName, const char* czSection, const char* csDefaultValue);
    QUARN_Config(const char* csName, const wchar_t* czSection, const wchar_t* csDefaultValue);
    // A numeric setting.
    QUARN_Config(const char* csName, const char* czSection, long lDefaultValue);
    virtual ~QUARN_Config();

    // Valid until the next call on this object.
    const char* getString();
    long getLong();
    // A value that cannot be saved (the settings file or its folder may not be written, the file
    // is damaged or cannot be read, a text longer than the 255 UTF-16 code units that a read takes
    // back) raises a QUARN_Exception with VELNA_CONF, text and number alike: GetFile() is the
    // settings file, GetMessage() gives the cause too. The log has an error line that names the
    // setting; the value itself is never logged.
    void setString(const char* csValue);
    void setLong(long lValue);

    // Test mode: the middleware trusts its test certificates. Set it once, before other threads
    // use the SDK.
    static void SetTestMode(bool bTestMode);
};

// One line (printf format) in the log of the named group, when the configured level lets it pass.
// Every level outside the enumeration is written as critical.
void QUARN_LOG(QUARN_LogLevel level, const char* module_name, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// The proxy that a proxy auto-config file names for the target address: the host and port of the
// first entry of its answer, of any kind (PROXY, HTTP, HTTPS, SOCKS, SOCKS4, SOCKS5, in any case);
// "[address]" for IPv6 gives the address without brackets. Both outputs are emptied first and stay
// empty when the file cannot be used or the target goes direct (DIRECT, or no answer). A proxy
// named without a port of 1 to 65535 ("PROXY host") gives its host with an empty port: no request
// can be sent through it, and none should go direct instead. An entry without a host ("PROXY :3128")
// or of an unknown kind names no proxy that can be used: the outputs stay empty and the log says so.
// The file is fetched within 30 seconds and its script has 5 to answer: one that runs longer is
// stopped and counts as one that failed (direct, the log naming the file). Calls of other threads
// never wait for it.
void QUARN_GetProxyFromPac(const char* pacFileUrl, const char* targetUrl, std::string* proxyHost,
                           std::string* proxyPort);

class SSLConnection;  // the application layer's TLS client

// JSON requests over TLS to one web service, the client authenticated with the card's
// authentication certificate and key (the card in the first reader that holds one signs the
// handshake; its PIN may be asked). Used by one thread at a time. The card's part of the handshake
// (its certificates, its signature, with the PIN entry) is a call on the card's reader: it waits for
// the calls on that reader's objects, and for the handshakes of other clients, and they wait for it,
// as the SDK's calls on one reader do (a transaction open with BeginTransaction holds the card, not
// the calls: the handshake signs inside it). The SDK's exceptions for that reader reach Post as
// their codes: QUARN_ExReaderSetChanged's when releaseSDK() runs or has run since the Post began
// (such a Post never starts the SDK again; one begun after releaseSDK() returned does).
class MtlsClient {
public:
    // Nothing is sent yet.
    MtlsClient(const char* host, const char* port);
    ~MtlsClient();

    // Prepares the connection; the handshake happens at the first Post.
    bool Connect();
    // One HTTP POST of body to url_path (which must begin with "/"): the HTTP status and the
    // response body. A status outside 2xx is returned, not raised. extra_header, when given, is one
    // whole header line ("Authorization: ..."); is_json adds "Content-Type: application/json".
    // An answer longer than 1 MiB ends the transfer with VELNA_ERR_LIMIT. A proxy that refuses to
    // open the tunnel to the service raises VELNA_TLS_CONNECTION_ERROR, or VELNA_TLS_PROXY_AUTH_FAILED
    // when it answers 407 (GetProxyRefusal tells its status). A proxy of the settings
    // that cannot be used (a port that is not 1 to 65535, a PAC file's entry without a host or port
    // or of an unknown kind) raises VELNA_TLS_PROXY_UNSUPPORTED before anything is sent.
    std::pair<int, std::string> Post(const char* extra_header, const char* url_path, const char* body, bool is_json);

    // Each Post may wait for the service at most the setting service_timeout (the card's work, with
    // its PIN entry, not counted). After this call the later Posts share that one limit: each waits
    // only for what the ones before it left, and one that would begin with nothing left raises
    // VELNA_TLS_CONNECTION_TIMEOUT before it sends anything. For an exchange of several requests
    // that is to end within the limit as a whole. Each Connect() begins a new limit: call it again
    // before the next such exchange.
    void ShareOneTimeLimit();

    // The proxy that the client's requests go through, as its first Post since Connect() chose it
    // from the settings, also when that Post failed or sent nothing for a proxy that cannot be
    // used: the one to name when a request failed, without asking the settings or a PAC file again.
    // host receives its host (an IPv6 address without brackets), port its port (0 when it names none
    // of 1 to 65535), fromPac whether a proxy auto-config file named it; any may be null. False,
    // with host empty, port 0 and fromPac false, when the requests go direct, before that Post, and
    // for a PAC file's entry without a host (the log names that entry).
    bool GetProxyOfRequests(std::string* host, long* port, bool* fromPac) const;

    // The HTTP status with which that proxy refused to open the tunnel to the service for the last
    // Post (a 403, a 502; a 407 asks for a user name and password, or refused those of the
    // settings); 0 when it did not: no proxy, a request that failed otherwise or succeeded, or
    // before the first Post. Such a Post raised VELNA_TLS_CONNECTION_ERROR, or
    // VELNA_TLS_PROXY_AUTH_FAILED for a 407, and nothing reached the service.
    int GetProxyRefusal() const;

    // For a program that ends: the Post of every client of the process that waits for its service
    // ends within about a second, whatever the program calls next (releaseSDK() included), and every
    // later Post fails at once, both raising VELNA_TLS_CONNECTION_ERROR, until releaseSDK() has
    // returned. A Post whose handshake waits for the card (its PIN entry) ends once the card has
    // answered; one that waits for its turn on the reader ends once it gets it, without using the
    // card. Returns at once.
    static void StopAll();

private:
    MtlsClient(const MtlsClient&);
    MtlsClient& operator=(const MtlsClient&);

    SSLConnection* m_connection;  // null after a failed Connect
};

}  // namespace Velna

#endif
