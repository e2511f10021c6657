// APL_CardFile: one elementary file of the card as the application layer sees it. It knows the
// file's path, reads the file's bytes through its card object once (again on demand), checks them,
// maps them into the fields of a subclass and remembers the outcome as a tCardFileStatus. A file
// made from given bytes is never read from the card and keeps its bytes whatever its status.
//
// Loading runs under the file's own re-entrant mutex, so two threads never read or map one file at
// once. A check against the security object may load the security-object file from inside another
// file's load (order: identity or photo file, then security-object file). The getters take no
// lock: callers serialise their use of one card.
//
// APL_CardFile_Info is the card-information record, which the card never hands out: it maps only
// bytes given at construction.
#ifndef JURN_APPLAYER_CARDFILE_H
#define JURN_APPLAYER_CARDFILE_H

#include "common/ByteArray.h"
#include "common/Mutex.h"

#include <string>

namespace Velna {

class APL_Card;
class APL_CryptoFwk;

enum tCardFileStatus {
    CARDFILESTATUS_UNREAD = -1,        // not loaded yet
    CARDFILESTATUS_OK = 0,             // read, verified and mapped
    CARDFILESTATUS_NO_CARD = 1,        // no card object to be verified against
    CARDFILESTATUS_BAD_SIGNATURE = 2,  // never produced: a bad security object is an exception
    CARDFILESTATUS_READ_ERROR = 7,     // not found on the card, or its reading failed
    CARDFILESTATUS_MAPPING_ERROR = 8,  // the bytes do not map into fields
};

class APL_CardFile {
public:
    virtual ~APL_CardFile();
    APL_CardFile(const APL_CardFile&) = delete;
    APL_CardFile& operator=(const APL_CardFile&) = delete;

    // LoadData(bReload), then the status.
    virtual tCardFileStatus getStatus(bool bReload = false);
    // The bytes when canShowData(), else an empty array that lives as long as the process.
    virtual const CByteArray& getData();
    // Reads the file when it is unread (or when forced), then checks and maps the bytes. A missing
    // file or a failed card communication is a READ_ERROR status; any other card-layer error is
    // logged and passes to the caller with the status unchanged, as do the errors of the check.
    virtual tCardFileStatus LoadData(bool bForceReload = false);
    // Switches the check against the security object.
    virtual void doSODCheck(bool check) = 0;
    // True when the file loads with status OK.
    virtual bool canShowData();

    const std::string& getPath() const { return m_path; }
    APL_Card* getCard() const { return m_card; }

protected:
    // VELNA_ERR_CHECK when the application layer has no cryptographic framework. A null path is
    // taken as empty; with data, the bytes are copied and the file is never read from the card.
    APL_CardFile(APL_Card* card, const char* csPath, const CByteArray* data = nullptr);

    // Replaces the bytes with the whole file, read under the reader lock; card-layer errors pass.
    virtual void readFromCard();
    // The status that the bytes deserve.
    virtual tCardFileStatus VerifyFile() = 0;
    // Maps the bytes into fields; false when they cannot be mapped.
    virtual bool parseFields() = 0;
    // Empties the fields after a failed load.
    virtual void clearFields() = 0;

    APL_Card* m_card;  // lent by the card, which owns the file; null for a file without card
    const std::string m_path;
    CByteArray m_data;
    tCardFileStatus m_status = CARDFILESTATUS_UNREAD;
    const bool m_dataGiven;
    APL_CryptoFwk* m_cryptoFwk;  // the application layer's
    CMutex m_fileMutex;
    bool m_mapped = false;
    bool m_verified = false;
    bool m_sodCheck = true;
};

// The card-information record: eleven version texts, each two upper-case hexadecimal digits unless
// said otherwise, from bytes 16 to 27 of a record of at least 28 bytes.
class APL_CardFile_Info : public APL_CardFile {
public:
    APL_CardFile_Info(APL_Card* card, const char* csPath, const CByteArray* data = nullptr);
    ~APL_CardFile_Info() override;

    void doSODCheck(bool) override {}

    const char* getComponentCode() const { return m_componentCode.c_str(); }
    const char* getOsNumber() const { return m_osNumber.c_str(); }
    const char* getOsVersion() const { return m_osVersion.c_str(); }
    const char* getSoftmaskNumber() const { return m_softmaskNumber.c_str(); }
    const char* getSoftmaskVersion() const { return m_softmaskVersion.c_str(); }
    // "high.low" nibbles; the value 0x01 is read as 0x10 (version 1.0).
    const char* getAppletVersion() const { return m_appletVersion.c_str(); }
    // Four digits.
    const char* getGlobalOsVersion() const { return m_globalOsVersion.c_str(); }
    const char* getAppletInterfaceVersion() const { return m_appletInterfaceVersion.c_str(); }
    const char* getPKCS1Support() const { return m_pkcs1Support.c_str(); }
    const char* getKeyExchangeVersion() const { return m_keyExchangeVersion.c_str(); }
    const char* getAppletLifeCicle() const { return m_appletLifeCycle.c_str(); }

protected:
    // The card has no command that hands the record out: nothing is read.
    void readFromCard() override {}
    tCardFileStatus VerifyFile() override { return CARDFILESTATUS_OK; }
    bool parseFields() override;
    void clearFields() override;

private:
    std::string m_componentCode;
    std::string m_osNumber;
    std::string m_osVersion;
    std::string m_softmaskNumber;
    std::string m_softmaskVersion;
    std::string m_appletVersion;
    std::string m_globalOsVersion;
    std::string m_appletInterfaceVersion;
    std::string m_pkcs1Support;
    std::string m_keyExchangeVersion;
    std::string m_appletLifeCycle;
};

}  // namespace Velna

#endif
