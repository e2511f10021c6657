// The SDK as the Java and .NET bindings offer it: the exposed classes with exactly the members the
// bindings export, in the order that numbers their overloaded forms (new_JURN_ByteArray__SWIG_1 is
// the copy, __SWIG_2 the bytes). SWIG wraps these declarations; the wrappers call the real SDK
// (eidlib.h), whose signatures they match. Members the SDK has but the bindings leave out are simply
// not declared here (the mutual-TLS client, the PAC look-up, the memory card, ...).
//
// Each class appears as JURN_ in place of QUARN_ (QUARN_QVXML_Doc as JURN_EIDXML_Doc).

%{
#include "eidlib.h"
#include "eidErrors.h"
#include "bindings/common/BindingSupport.h"
using namespace Velna;
%}

%include "std_string.i"
%include "cpointer.i"

%rename("%(regex:/^QUARN_(.*)$/JURN_\\1/)s", %$isclass) "";
%rename(JURN_EIDXML_Doc) Velna::QUARN_QVXML_Doc;
%rename(getXmlEIDDoc) Velna::QUARN_EIDCard::getXmlQVDoc;
%rename(getEIDXML) Velna::QUARN_QVXML_Doc::getQVXML;
%rename(assign) Velna::QUARN_ByteArray::operator=;
// Enumerations and their members take the binding's prefix too.
%rename("%(regex:/^QUARN_(.*)$/JURN_\\1/)s", %$isenum) "";
%rename("%(regex:/^QUARN_(.*)$/JURN_\\1/)s", %$isenumitem) "";

%include "bindings/common/constants.i"

// Only the constructors declared below are exported: the SDK hands out every other object itself.
%nodefaultctor;

namespace Velna {

class QUARN_Exception {
public:
    QUARN_Exception(long lError);
    virtual ~QUARN_Exception();
    long GetError() const;
    const char* GetMessage();
    const char* GetFile() const;
};
class QUARN_ExReleaseNeeded : public QUARN_Exception { public: QUARN_ExReleaseNeeded(); };
class QUARN_ExUnknown : public QUARN_Exception { public: QUARN_ExUnknown(); };
class QUARN_ExFileTypeUnknown : public QUARN_Exception { public: QUARN_ExFileTypeUnknown(); };
class QUARN_ExParamRange : public QUARN_Exception { public: QUARN_ExParamRange(); };
class QUARN_ExCmdNotAllowed : public QUARN_Exception { public: QUARN_ExCmdNotAllowed(); };
class QUARN_ExCmdNotSupported : public QUARN_Exception { public: QUARN_ExCmdNotSupported(); };
class QUARN_ExNoCardPresent : public QUARN_Exception { public: QUARN_ExNoCardPresent(); };
class QUARN_ExCardTypeUnknown : public QUARN_Exception { public: QUARN_ExCardTypeUnknown(); };
class QUARN_ExCertNoRoot : public QUARN_Exception { public: QUARN_ExCertNoRoot(); };
class QUARN_ExBadUsage : public QUARN_Exception { public: QUARN_ExBadUsage(); };
class QUARN_ExBadTransaction : public QUARN_Exception { public: QUARN_ExBadTransaction(); };
class QUARN_ExNoReader : public QUARN_Exception { public: QUARN_ExNoReader(); };
class QUARN_ExSOD : public QUARN_Exception { public: QUARN_ExSOD(long lError); };
class QUARN_ExCardBadType : public QUARN_Exception { public: QUARN_ExCardBadType(); };
class QUARN_ExReaderSetChanged : public QUARN_Exception { public: QUARN_ExReaderSetChanged(); };
class QUARN_ExCardChanged : public QUARN_Exception { public: QUARN_ExCardChanged(); };
class QUARN_ExCertNoIssuer : public QUARN_Exception { public: QUARN_ExCertNoIssuer(); };
class QUARN_ExDocTypeUnknown : public QUARN_Exception { public: QUARN_ExDocTypeUnknown(); };

class QUARN_Object {
public:
    virtual ~QUARN_Object() = 0;
};

class QUARN_ByteArray : public QUARN_Object {
public:
    QUARN_ByteArray();
    QUARN_ByteArray(const QUARN_ByteArray& bytearray);
    QUARN_ByteArray(const unsigned char* pucData, unsigned long ulSize);
    virtual ~QUARN_ByteArray();
    void Append(const unsigned char* pucData, unsigned long ulSize);
    void Append(const QUARN_ByteArray& data);
    void Clear();
    bool Equals(const QUARN_ByteArray& bytearray) const;
    unsigned long Size() const;
    const unsigned char* GetBytes() const;
    bool writeToFile(const char* csFilePath);
    QUARN_ByteArray& operator=(const QUARN_ByteArray& bytearray);
};
%extend QUARN_ByteArray {
    std::string GetStringAt(unsigned long ulOffset, unsigned long ulLength) {
        return Velna::binding::StringAt(*$self, ulOffset, ulLength);
    }
}

class QUARN_Fingerprints {
public:
    QUARN_Fingerprints(const QUARN_Fingerprints& other);
    ~QUARN_Fingerprints();
    bool containsLeftFingerprint() const;
    bool containsRightFingerprint() const;
    QUARN_ByteArray getLeftFingerprint() const;
    QUARN_ByteArray getRightFingerprint() const;
};

class QUARN_Photo : public QUARN_Object {
public:
    virtual ~QUARN_Photo();
    QUARN_ByteArray& getphotoRAW();
    QUARN_ByteArray& getphoto();
    QUARN_ByteArray& getphotoCbeff();
    QUARN_ByteArray& getphotoFacialrechdr();
    QUARN_ByteArray& getphotoFacialinfo();
    QUARN_ByteArray& getphotoImageinfo();
};

class QUARN_PublicKey : public QUARN_Object {
public:
    virtual ~QUARN_PublicKey();
    QUARN_ByteArray& getCardAuthKeyModulus();
    QUARN_ByteArray& getCardAuthKeyExponent();
};

enum QUARN_CardType { QUARN_CARDTYPE_UNKNOWN = 0, QUARN_CARDTYPE_VOB, QUARN_CARDTYPE_KAL };
#ifdef SWIGJAVA
%javaconst(1) QUARN_PIN_USG_UNKNOWN;
#else
%csconst(1) QUARN_PIN_USG_UNKNOWN;
#endif
enum QUARN_PinUsage { QUARN_PIN_USG_AUTH = 1, QUARN_PIN_USG_SIGN, QUARN_PIN_USG_GENERIC, QUARN_PIN_USG_UNKNOWN = 0 };
enum QUARN_CertifType {
    QUARN_CERTIF_TYPE_UNKNOWN, QUARN_CERTIF_TYPE_ROOT, QUARN_CERTIF_TYPE_CA, QUARN_CERTIF_TYPE_AUTHENTICATION,
    QUARN_CERTIF_TYPE_SIGNATURE
};
enum QUARN_CertifStatus {
    QUARN_CERTIF_STATUS_UNKNOWN = 0, QUARN_CERTIF_STATUS_REVOKED, QUARN_CERTIF_STATUS_SUSPENDED,
    QUARN_CERTIF_STATUS_CONNECT, QUARN_CERTIF_STATUS_ISSUER, QUARN_CERTIF_STATUS_ERROR, QUARN_CERTIF_STATUS_VALID,
    QUARN_CERTIF_STATUS_EXPIRED
};
enum QUARN_Notes { QUARN_NOTES_PUBLIC, QUARN_NOTES_PRIVATE };
enum XMLUserData {
    XML_PHOTO = 0, XML_NAME, XML_GIVEN_NAME, XML_SURNAME, XML_NIC, XML_EXPIRY_DATE, XML_GENDER, XML_HEIGHT,
    XML_NATIONALITY, XML_DATE_OF_BIRTH, XML_GIVEN_NAME_FATHER, XML_SURNAME_FATHER, XML_GIVEN_NAME_MOTHER,
    XML_SURNAME_MOTHER, XML_ACCIDENTAL_INDICATIONS, XML_DOCUMENT_NO, XML_TAX_NO, XML_SOCIAL_SECURITY_NO, XML_HEALTH_NO,
    XML_MRZ1, XML_MRZ2, XML_MRZ3, XML_CARD_VERSION, XML_CARD_NUMBER_PAN, XML_ISSUING_DATE, XML_ISSUING_ENTITY,
    XML_DOCUMENT_TYPE, XML_LOCAL_OF_REQUEST, XML_VERSION, XML_DISTRICT, XML_MUNICIPALITY, XML_CIVIL_PARISH,
    XML_ABBR_STREET_TYPE, XML_STREET_TYPE, XML_STREET_NAME, XML_ABBR_BUILDING_TYPE, XML_BUILDING_TYPE, XML_DOOR_NO,
    XML_FLOOR, XML_SIDE, XML_PLACE, XML_LOCALITY, XML_ZIP4, XML_ZIP3, XML_POSTAL_LOCALITY, XML_PERSONAL_NOTES
};
enum QUARN_LogLevel {
    QUARN_LOG_LEVEL_CRITICAL, QUARN_LOG_LEVEL_ERROR, QUARN_LOG_LEVEL_WARNING, QUARN_LOG_LEVEL_INFO,
    QUARN_LOG_LEVEL_DEBUG
};
%include "bindings/common/params.i"

class QUARN_ReaderContext;
class QUARN_ReaderSet : public QUARN_Object {
public:
    static QUARN_ReaderSet& instance();
    static void initSDK(bool bManagementTimes = false);
    static void releaseSDK();
    virtual ~QUARN_ReaderSet();
    void releaseReaders(bool bAllReference = false);
    bool isReadersChanged() const;
    const char* const* readerList(bool bForceRefresh = false);
    QUARN_ReaderContext& getReader();
    QUARN_ReaderContext& getReaderByName(const char* readerName);
    unsigned long readerCount(bool bForceRefresh = false);
    const char* getReaderName(unsigned long ulIndex);
    QUARN_ReaderContext& getReaderByNum(unsigned long ulIndex);
    QUARN_ReaderContext& getReaderByCardSerialNumber(const char* cardSerialNumber);
    bool flushCache();
};

class QUARN_Card;
class QUARN_EIDCard;
class QUARN_ReaderContext : public QUARN_Object {
public:
    virtual ~QUARN_ReaderContext();
    const char* getName();
    bool isCardPresent();
    bool isPinpad();
    void releaseCard(bool bAllReference = false);
#ifdef SWIGCSHARP
    bool isCardChanged(unsigned long& ulOldId);
#endif
    QUARN_CardType getCardType();
    QUARN_Card& getCard();
    QUARN_EIDCard& getEIDCard();
    %extend {
        // Registers the binding's own forwarder (the callback argument is not used): each event
        // reaches the caller's runtime with the callback id (Java) or reference (.NET).
#ifdef SWIGJAVA
        unsigned long SetEventCallback(void* callback, int callbackId) {
            (void)callback;
            return Velna::binding::RegisterEventCallback(*$self, callbackId);
        }
#else
        unsigned long SetEventCallback(void* callback, void* pvRef) {
            (void)callback;
            return Velna::binding::RegisterEventCallback(*$self, pvRef);
        }
#endif
    }
    bool StopEventCallback(unsigned long ulHandle);
    void BeginTransaction();
    void EndTransaction();
};

class QUARN_Pin;
class QUARN_Pins;
class QUARN_Certificate;
class QUARN_Certificates;
class QUARN_Card : public QUARN_Object {
public:
    virtual ~QUARN_Card() = 0;
    virtual QUARN_CardType getType();
    virtual QUARN_ByteArray sendAPDU(const QUARN_ByteArray& cmd);
    virtual QUARN_ByteArray Sign(const QUARN_ByteArray& data, bool signatureKey = false);
    virtual QUARN_ByteArray SignSHA256(const QUARN_ByteArray& data, bool signatureKey = false);
    virtual QUARN_ByteArray readFile(const char* fileID, unsigned long ulOffset = 0, unsigned long ulMaxLength = 0);
    virtual bool writeFile(const char* fileID, const QUARN_ByteArray& out, unsigned long ulOffset = 0);
};

class QUARN_SmartCard : public QUARN_Card {
public:
    virtual ~QUARN_SmartCard() = 0;
    void selectApplication(const QUARN_ByteArray& applicationId);
    virtual QUARN_ByteArray sendAPDU(const QUARN_ByteArray& cmd, QUARN_Pin* pin, const char* csPinCode = "");
    %extend {
        // The form without a PIN is the smart card's own with no PIN object, not the plain card's.
        QUARN_ByteArray sendAPDU(const QUARN_ByteArray& cmd) { return $self->sendAPDU(cmd, 0, ""); }
    }
    virtual long readFile(const char* fileID, QUARN_ByteArray& in, QUARN_Pin* pin = 0, const char* csPinCode = "");
    virtual bool writeFile(const char* fileID, const QUARN_ByteArray& oData, QUARN_Pin* pin, const char* csPinCode,
                           unsigned long ulOffset = 0);
    %extend {
        bool writeFile(const char* fileID, const QUARN_ByteArray& oData, QUARN_Pin* pin) {
            return $self->writeFile(fileID, oData, pin, "", 0);
        }
        bool writeFile(const char* fileID, const QUARN_ByteArray& oData) {
            return $self->writeFile(fileID, oData, 0, "", 0);
        }
    }
    virtual unsigned long pinCount();
    virtual QUARN_Pins& getPins();
    virtual unsigned long certificateCount();
    virtual QUARN_Certificates& getCertificates();
};

class QUARN_PDFSignature {
public:
    QUARN_PDFSignature();
    QUARN_PDFSignature(const char* input_path);
    ~QUARN_PDFSignature();
    void setFileSigning(const char* input_path);
    void addToBatchSigning(const char* input_path);
    void addToBatchSigning(const char* input_path, bool last_page);
    int getPageCount();
    int getOtherPageCount(const char* input_path);
    void enableTimestamp();
    void enableSmallSignatureFormat();
    bool isLandscapeFormat();
    const char* getOccupiedSectors(int page);
#ifdef SWIGCSHARP
    void setCustomImage(unsigned char* image_data, unsigned long image_length);
#endif
    void setCustomImage(const QUARN_ByteArray& image_data);
};

class QUARN_XMLDoc;
class QUARN_EId;
class QUARN_Sod;
class QUARN_CardVersionInfo;
class QUARN_QVXML_Doc;
class QUARN_XmlUserRequestedInfo;
class QUARN_EIDCard : public QUARN_SmartCard {
public:
    virtual ~QUARN_EIDCard();
    QUARN_QVXML_Doc& getXmlQVDoc(QUARN_XmlUserRequestedInfo& userRequestedInfo);
    QUARN_EId& getID();
    QUARN_Sod& getSod();
    QUARN_CardVersionInfo& getVersionInfo();
    bool writePersonalNotes(const QUARN_ByteArray& out, QUARN_Notes notes);
    bool clearPersonalNotes(QUARN_Notes notes);
    const char* readPersonalNotes(QUARN_Notes notes);
    QUARN_Certificate& getCert(QUARN_CertifType type);
    QUARN_Certificate& getRootCert();
    QUARN_Certificate& getCACert();
    QUARN_Certificate& getSignatureCert();
    QUARN_Certificate& getAuthenticationCert();
    QUARN_PublicKey& getRootCAPubKey();
    void doSODCheck(bool check);
    QUARN_Fingerprints getFingerprintInfo(const char* auth_pinCode);
    QUARN_ByteArray SignXades(const char* output_path, const char** paths, unsigned int n_paths);
    QUARN_ByteArray SignXadesT(const char* output_path, const char** paths, unsigned int n_paths);
    QUARN_ByteArray SignXadesA(const char* output_path, const char** paths, unsigned int n_paths);
    void SignXadesIndividual(const char* output_dir, const char** paths, unsigned int n_paths);
    void SignXadesTIndividual(const char* output_dir, const char** paths, unsigned int n_paths);
    void SignXadesAIndividual(const char* output_dir, const char** paths, unsigned int n_paths);
    int SignPDF(QUARN_PDFSignature& sig_handler, int page, int page_sector, bool is_landscape, const char* location,
                const char* reason, const char* outfile_path);
    int SignPDF(QUARN_PDFSignature& sig_handler, int page, double coord_x, double coord_y, const char* location,
                const char* reason, const char* outfile_path);
};

class QUARN_XmlUserRequestedInfo : public QUARN_Object {
public:
    QUARN_XmlUserRequestedInfo();
    QUARN_XmlUserRequestedInfo(const char* timeStamp, const char* serverName, const char* serverAddress);
    QUARN_XmlUserRequestedInfo(const char* timeStamp, const char* serverName, const char* serverAddress,
                               const char* tokenId);
    virtual ~QUARN_XmlUserRequestedInfo();
    void add(XMLUserData xmlUData);
};

class QUARN_XMLDoc : public QUARN_Object {
public:
    virtual ~QUARN_XMLDoc();
    virtual QUARN_ByteArray getXML();
    virtual QUARN_ByteArray getCSV();
    virtual QUARN_ByteArray getTLV();
    virtual bool writeXmlToFile(const char* csFilePath);
    virtual bool writeCsvToFile(const char* csFilePath);
    virtual bool writeTlvToFile(const char* csFilePath);
};

class QUARN_Crypto : public QUARN_XMLDoc {
public:
    virtual ~QUARN_Crypto() = 0;
};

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
};

// Its SDK base (the biometric documents) is not exposed, so in the bindings it has no base.
class QUARN_Sod {
public:
    virtual ~QUARN_Sod();
    const QUARN_ByteArray& getData();
};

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
    const char* getKindOfTitle();
    const char* getPlaceOfBirth();
    const char* getResidence();
    const char* getIssuingEntity();
    const char* getLocalofRequest();
    const char* getGivenNameFather();
    const char* getSurnameFather();
    const char* getGivenNameMother();
    const char* getSurnameMother();
    const char* getParents();
    QUARN_Photo& getPhotoObj();
    QUARN_PublicKey& getCardAuthKeyObj();
    const char* getValidation();
    const char* getMRZ1();
    const char* getMRZ2();
    const char* getMRZ3();
    const char* getAccidentalIndications();
};

class QUARN_QVXML_Doc : public QUARN_XMLDoc {
public:
    virtual ~QUARN_QVXML_Doc();
    const char* getQVXML();
};

class QUARN_Pins : public QUARN_Crypto {
public:
    virtual ~QUARN_Pins();
    unsigned long count();
    QUARN_Pin& getPinByNumber(unsigned long ulIndex);
    QUARN_Pin& getPinByPinRef(unsigned long pinRef);
};

class QUARN_Pin : public QUARN_Crypto {
public:
    static const unsigned long AUTH_PIN = 0x81;
    static const unsigned long SIGN_PIN = 0x82;
#ifdef SWIGJAVA
    %rename(CIPHER_PIN) ADDR_PIN;
#endif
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
    QUARN_PinUsage getUsageCode();
    unsigned long getFlags();
    const char* getLabel();
    const char* getLabelById(unsigned long id);
    bool unlockPin(const char* pszPuk, const char* pszNewPin, unsigned long& triesLeft, unsigned long flags);
    unsigned long getTriesLeftPuk();
    long getTriesLeft();
#ifdef SWIGJAVA
    // The Java forms: no window argument, the dialog switch given.
    bool verifyPin(const char* csPin, unsigned long& ulRemaining, bool bShowDlg);
    bool changePin(const char* csPin1, const char* csPin2, unsigned long& ulRemaining, const char* PinName,
                   bool bShowDlg);
#else
    bool verifyPin();
    bool verifyPin(const char* csPin, unsigned long& ulRemaining, bool bShowDlg = true, void* wndGeometry = 0);
    bool changePin();
    bool changePin(const char* csPin1, const char* csPin2, unsigned long& ulRemaining, const char* PinName,
                   bool bShowDlg = true, void* wndGeometry = 0);
#endif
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
    QUARN_Certificate& getSignatureCert();
    QUARN_Certificate& getAuthenticationCert();
    QUARN_Certificate& addCertificate(QUARN_ByteArray& cert);
    void addToSODCAs(QUARN_ByteArray& cert);
    void resetSODCAs();
};

class QUARN_Certificate : public QUARN_Crypto {
public:
    static const unsigned long CITIZEN_AUTH = 0;
    static const unsigned long CITIZEN_SIGN = 1;
    static const unsigned long SUB_CA = 2;
    virtual ~QUARN_Certificate();
    const char* getLabel();
    unsigned long getID();
    QUARN_CertifStatus getStatus();
    QUARN_CertifType getType();
    const QUARN_ByteArray& getCertData();
    void getFormattedData(QUARN_ByteArray& data);
    const char* getSerialNumber();
    const char* getOwnerName();
    const char* getIssuerName();
    const char* getValidityBegin();
    const char* getValidityEnd();
    unsigned long getKeyLength();
    bool isRoot();
    bool isTest();
#ifdef SWIGJAVA
    %rename(isFromFaskoValidChain) isFromQuarnValidChain;
#else
    %rename(isFromJurnValidChain) isFromQuarnValidChain;
#endif
    bool isFromQuarnValidChain();
    bool isFromCard();
    QUARN_Certificate& getIssuer();
    unsigned long countChildren();
    QUARN_Certificate& getChildren(unsigned long ulIndex);
};

class QUARN_Config : public QUARN_Object {
public:
    QUARN_Config(QUARN_Param Param);
    QUARN_Config(const char* csName, const char* czSection, const char* csDefaultValue);
    QUARN_Config(const char* csName, const wchar_t* czSection, const wchar_t* csDefaultValue);
    QUARN_Config(const char* csName, const char* czSection, long lDefaultValue);
    virtual ~QUARN_Config();
    const char* getString();
    long getLong();
    void setString(const char* csValue);
    void setLong(long lValue);
    static void SetTestMode(bool bTestMode);
};

}  // namespace Velna
