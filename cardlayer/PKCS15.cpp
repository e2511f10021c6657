/*
 * Serves card data on demand. A getter checks whether its file has been read and, if not, starts
 * ReadLevel3 or ReadLevel2, each of which first calls the level below when it has no path yet.
 * EF.DIR yields the application path, which gives the TokenInfo and ODF paths, and the ODF yields
 * the paths of the PIN, certificate and key files. Parsed records stay in vectors from which the
 * lookups return copies. Moving to a different card needs Clear, because the flags, paths and
 * records describe the card they were read from.
 */
#include "cardlayer/PKCS15.h"

#include "cardlayer/Card.h"
#include "cardlayer/CardLayerLog.h"
#include "cardlayer/P15Parser.h"
#include "common/MWException.h"

namespace Velna {

namespace {

const char EF_DIR_PATH[] = "3F002F00";
const char TOKENINFO_FILE_ID[] = "5032";
const char ODF_FILE_ID[] = "5031";

tPrivKey HardCodedKey(const char* label, unsigned long authId, unsigned long id, unsigned long usage,
                      unsigned long keyRef) {
    tPrivKey key;
    key.bValid = true;
    key.csLabel = label;
    key.ulAuthID = authId;
    key.ulID = id;
    key.ulKeyUsageFlags = usage;
    key.ulKeyAccessFlags = 0x1D;
    key.ulKeyRef = keyRef;
    key.ulKeyLenBytes = 256;
    key.bNative = true;
    return key;
}

template <typename tRecord>
tRecord AtIndex(const std::vector<tRecord>& records, unsigned long ulIndex) {
    // The test also covers an empty list: with size 0, index 0 already throws.
    if (ulIndex >= records.size())
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    return records[ulIndex];
}

// The first record whose field equals the value, else the empty record.
template <typename tRecord>
tRecord FirstWith(const std::vector<tRecord>& records, uint32_t tRecord::*field, unsigned long value) {
    // With duplicate values the earliest record wins. The field is widened for the comparison
    // rather than the value cut down, so where unsigned long has 64 bits, 0x100000045 does not
    // match an identifier of 0x45.
    for (const tRecord& record : records) {
        if (record.*field == value)
            return record;
    }
    return tRecord();
}

void ForgetFile(tPKCSFile& file) {
    // The path goes together with the flag, because an empty path is what sends ReadLevel2 and
    // ReadLevel3 back to the level below; a path left here would be used on the next card.
    file.bRead = false;
    file.path.clear();
    file.byteArray.ClearContents();
}

}  // namespace

const std::vector<tPrivKey> CPKCS15::hardCodedKeys = {
    HardCodedKey("Authentication Key", 0x81, 0x45, 0x22, 1),
    HardCodedKey("Signature Key", 0x82, 0x46, 0x204, 2),
};

CPKCS15::CPKCS15() { Clear(nullptr); }

CPKCS15::CPKCS15(CContext* poContext) : m_poContext(poContext) { Clear(nullptr); }

void CPKCS15::Clear(CCard* poCard) {
    m_poCard = poCard;
    m_csSerialNr.clear();
    m_csLabel.clear();
    m_pins.clear();
    m_certs.clear();
    m_keys.clear();
    m_csAppID.clear();
    m_csAppPath.clear();
    m_csAppLabel.clear();
    for (tPKCSFile* file : {&m_xEFDir, &m_xTokenInfo, &m_xODF, &m_xAODF, &m_xCDF, &m_xPrKDF, &m_xTag0File})
        ForgetFile(*file);
}

// Files already marked read are not fetched again from the new card; the getters go on answering
// from the stored records.
void CPKCS15::SetCard(CCard* poCard) { m_poCard = poCard; }

std::string CPKCS15::GetSerialNr() {
    // The flag is tested as well as the text, so a TokenInfo with an empty serial number is not
    // read again on each call. One read fills both the serial number and the label.
    if (m_csSerialNr.empty() && !m_xTokenInfo.bRead)
        ReadLevel2(PKCS15_TOKENINFO);
    return m_csSerialNr;
}

std::string CPKCS15::GetCardLabel() {
    if (m_csLabel.empty() && !m_xTokenInfo.bRead)
        ReadLevel2(PKCS15_TOKENINFO);
    return m_csLabel;
}

unsigned long CPKCS15::PinCount() {
    // Tests the flag and not the vector, so a card without PINs is read once and then simply
    // counts 0.
    if (!m_xAODF.bRead)
        ReadLevel3(PKCS15_AODF);
    return static_cast<unsigned long>(m_pins.size());
}

tPin CPKCS15::GetPin(unsigned long ulIndex) {
    // Called for its side effect of loading the records; the count itself is not needed.
    PinCount();
    return AtIndex(m_pins, ulIndex);
}

tPin CPKCS15::GetPinByID(unsigned long ulID) {
    PinCount();
    return FirstWith(m_pins, &tPin::ulID, ulID);
}

tPin CPKCS15::GetPinByRef(unsigned long ulPinRef) {
    PinCount();
    return FirstWith(m_pins, &tPin::ulPinRef, ulPinRef);
}

unsigned long CPKCS15::CertCount() {
    if (!m_xCDF.bRead)
        ReadLevel3(PKCS15_CDF);
    return static_cast<unsigned long>(m_certs.size());
}

tCert CPKCS15::GetCert(unsigned long ulIndex) {
    CertCount();
    return AtIndex(m_certs, ulIndex);
}

tCert CPKCS15::GetCertByID(unsigned long ulID) {
    CertCount();
    return FirstWith(m_certs, &tCert::ulID, ulID);
}

unsigned long CPKCS15::PrivKeyCount() {
    if (!m_xPrKDF.bRead)
        ReadLevel3(PKCS15_PRKDF);
    return static_cast<unsigned long>(m_keys.size());
}

tPrivKey CPKCS15::GetPrivKey(unsigned long ulIndex) {
    PrivKeyCount();
    return AtIndex(m_keys, ulIndex);
}

tPrivKey CPKCS15::GetPrivKeyByID(unsigned long ulID) {
    PrivKeyCount();
    return FirstWith(m_keys, &tPrivKey::ulID, ulID);
}

void CPKCS15::ReadWhole(tPKCSFile& file) {
    if (m_poCard == nullptr)
        throw CMWException(VELNA_ERR_NO_CARD, __FILE__, __LINE__);
    file.byteArray = m_poCard->ReadFile(file.path, 0, FULL_FILE_LENGTH, false);
    // Set only after ReadFile returns, so a read that throws is tried again by the next getter. It
    // is set before the caller parses, so a parse that throws does not cause another read.
    file.bRead = true;
}

tPKCSFile& CPKCS15::FileOf(tPKCSFileName name) {
    switch (name) {
    case PKCS15_ODF:
        return m_xODF;
    case PKCS15_TOKENINFO:
        return m_xTokenInfo;
    case PKCS15_AODF:
        return m_xAODF;
    case PKCS15_CDF:
        return m_xCDF;
    case PKCS15_PRKDF:
        return m_xPrKDF;
    }
    // Reached only by a value that is none of the enumerators.
    throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
}

void CPKCS15::ReadLevel1() {
    if (m_xEFDir.path.empty())
        m_xEFDir.path = EF_DIR_PATH;
    ReadWhole(m_xEFDir);
    const tDirInfo dir = ParseEfDir(m_xEFDir.byteArray);
    m_csAppID = dir.csAppID;
    m_csAppPath = dir.csAppPath;
    m_csAppLabel = dir.csAppLabel;
    // The file identifier is appended as hexadecimal text: an application path of 3F00DF00 gives
    // 3F00DF005032.
    m_xTokenInfo.path = m_csAppPath + TOKENINFO_FILE_ID;
    m_xODF.path = m_csAppPath + ODF_FILE_ID;
}

// Meant for the ODF and TokenInfo only, since any name other than PKCS15_ODF is parsed as a
// TokenInfo.
void CPKCS15::ReadLevel2(tPKCSFileName name) {
    tPKCSFile& file = FileOf(name);
    if (file.path.empty())
        ReadLevel1();
    ReadWhole(file);
    // The parsers skip the zero padding after the last element themselves; cutting trailing zero
    // bytes off here could cut into an element whose last byte is 00.
    if (name == PKCS15_ODF) {
        const tOdfInfo odf = ParseOdf(file.byteArray);
        m_xPrKDF.path = odf.PathOfTag(1);
        m_xTag0File.path = odf.PathOfTag(0);
        m_xCDF.path = odf.PathOfTag(5);
        m_xAODF.path = odf.PathOfTag(8);
    } else {
        const tTokenInfo token = ParseTokenInfo(file.byteArray);
        m_csSerialNr = token.csSerial;
        m_csLabel = token.csLabel;
    }
}

// On a cleared view, a request for certificates finds no CDF path, so it calls ReadLevel2 for the
// ODF, which finds no ODF path and calls ReadLevel1. The reads then run in the order EF.DIR, ODF,
// CDF.
void CPKCS15::ReadLevel3(tPKCSFileName name) {
    tPKCSFile& file = FileOf(name);
    // The ODF is read once: a second read would only give the same paths again.
    if (file.path.empty() && !m_xODF.bRead)
        ReadLevel2(PKCS15_ODF);
    // A file that the ODF does not name cannot be read (an empty path would select nothing).
    if (file.path.empty())
        throw CMWException(VELNA_WRONG_ASN1_FORMAT, __FILE__, __LINE__);
    ReadWhole(file);
    switch (name) {
    case PKCS15_AODF:
        m_pins = ParseAodf(file.byteArray);
        break;
    case PKCS15_CDF:
        m_certs = ParseCdf(file.byteArray);
        break;
    case PKCS15_PRKDF:
        // Only the parse is guarded. The read happens above, so a missing card or a failed read
        // still reaches the caller and does not bring in the built-in keys.
        try {
            m_keys = ParsePrkdf(file.byteArray);
        } catch (const CMWException&) {
            CardLayerLog(CL_DEBUG,
                         "Bad ASN.1 data detected in PrKDF file, using hardcoded key values for Gemalto cards!");
            m_keys = hardCodedKeys;
        }
        break;
    default:
        break;
    }
}

}  // namespace Velna
