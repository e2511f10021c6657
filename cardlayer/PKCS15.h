// CPKCS15: the card layer's view of the PKCS#15 structure of the card in one reader: the PINs,
// certificates and private keys the card holds, its serial number text and its label. Each reader
// owns one, binds it to every new card and clears it when the card goes.
//
// The view reads the card's files lazily, level by level (EF.DIR; then the ODF or the TokenInfo;
// then the directory file of PINs, certificates or keys), each at most once between two clears, and
// keeps what it read. A caller that asks only for certificates makes it read EF.DIR, the ODF and
// the CDF and nothing else.
//
// A view has no lock: it is used under the lock of its reader's callers.
#ifndef JURN_CARDLAYER_PKCS15_H
#define JURN_CARDLAYER_PKCS15_H

#include "cardlayer/P15Objects.h"
#include "common/ByteArray.h"

#include <string>
#include <vector>

namespace Velna {

class CCard;
class CContext;

// The file that a level-2 or level-3 read is for.
enum tPKCSFileName {
    PKCS15_ODF = 1,
    PKCS15_TOKENINFO = 2,
    PKCS15_AODF = 3,
    PKCS15_CDF = 4,
    PKCS15_PRKDF = 5,
};

// One file of the structure.
struct tPKCSFile {
    bool bRead = false;  // its bytes have been read (also when their parse failed)
    std::string path;    // hexadecimal; empty until known
    CByteArray byteArray;
};

class CPKCS15 {
public:
    CPKCS15();
    explicit CPKCS15(CContext* poContext);

    // Binds the card (null allowed) and forgets everything read.
    void Clear(CCard* poCard);
    // Binds the card and keeps everything read.
    void SetCard(CCard* poCard);

    // The TokenInfo's serial number text and label.
    std::string GetSerialNr();
    std::string GetCardLabel();

    // By index (VELNA_ERR_PARAM_RANGE at or beyond the count), by identifier (ulID) or by PIN
    // reference (ulPinRef); a lookup that finds nothing gives a record with bValid false.
    unsigned long PinCount();
    tPin GetPin(unsigned long ulIndex);
    tPin GetPinByID(unsigned long ulID);
    tPin GetPinByRef(unsigned long ulPinRef);
    unsigned long CertCount();
    tCert GetCert(unsigned long ulIndex);
    tCert GetCertByID(unsigned long ulID);
    unsigned long PrivKeyCount();
    tPrivKey GetPrivKey(unsigned long ulIndex);
    tPrivKey GetPrivKeyByID(unsigned long ulID);

    // The two keys of the national card that stand in for a PrKDF that does not parse.
    static const std::vector<tPrivKey> hardCodedKeys;

private:
    void ReadLevel1();
    void ReadLevel2(tPKCSFileName name);
    void ReadLevel3(tPKCSFileName name);
    // Reads the whole file through the card (and its cache) and marks it read.
    void ReadWhole(tPKCSFile& file);
    tPKCSFile& FileOf(tPKCSFileName name);

    CCard* m_poCard = nullptr;
    [[maybe_unused]] CContext* m_poContext = nullptr;  // lent by the reader; the view reads through the card

    std::string m_csSerialNr;
    std::string m_csLabel;
    std::vector<tPin> m_pins;
    std::vector<tCert> m_certs;
    std::vector<tPrivKey> m_keys;

    // The EF.DIR record.
    std::string m_csAppID;
    std::string m_csAppPath;
    std::string m_csAppLabel;

    tPKCSFile m_xEFDir;
    tPKCSFile m_xTokenInfo;
    tPKCSFile m_xODF;
    tPKCSFile m_xAODF;
    tPKCSFile m_xCDF;
    tPKCSFile m_xPrKDF;
    tPKCSFile m_xTag0File;  // named by the ODF's entry tagged [0]; kept, never read
};

}  // namespace Velna

#endif
