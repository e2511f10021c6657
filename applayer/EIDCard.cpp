/*
 * Serves the national card's data on top of the smart-card base. The root key and the texts are
 * read through the card layer when first asked for and then kept in members. Those readers take
 * the card mutex first and the reader lock second, and hold the reader lock only around the card
 * access; keep that order in new code. The activation calls take the reader lock alone and keep
 * nothing. The certificate count relies on the base class and, when that fails, tries a fixed set
 * of files and fills the certificate store from them.
 */
#include "applayer/EIDCard.h"

#include "applayer/AppLayer.h"
#include "applayer/CardFile.h"
#include "applayer/CertifFile.h"
#include "applayer/CertifTypes.h"
#include "applayer/Certifs.h"
#include "applayer/PublicKey.h"
#include "applayer/ReaderContext.h"
#include "cardlayer/Reader.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <iterator>

namespace Velna {

namespace {

// Where the root CA key record holds the modulus and the exponent.
const unsigned long ROOT_CA_MODULUS_OFFSET = 14;
// The modulus covers bytes 14 to 141 (14 + 128 = 142), so 13 bytes lie between it and the exponent
// at 155.
const unsigned long ROOT_CA_MODULUS_LENGTH = 128;
const unsigned long ROOT_CA_EXPONENT_OFFSET = 155;
const unsigned long ROOT_CA_EXPONENT_LENGTH = 3;

// The card's certificate files, in the order in which the count's fallback looks for them.
struct tCertificateFile {
    const char* path;
    APL_CertifType type;
};
// An entry's index here is also its index in m_certFiles, which has four slots, so the two must
// change size together.
const tCertificateFile CERTIFICATE_FILES[] = {
    {"3F005F00EF09", APL_CERTIF_TYPE_AUTHENTICATION},
    {"3F005F00EF08", APL_CERTIF_TYPE_SIGNATURE},
    {"3F005F00EF10", APL_CERTIF_TYPE_CA},
    {"3F005F00EF11", APL_CERTIF_TYPE_ROOT},
};

}  // namespace

APL_EIDCard::APL_EIDCard(APL_ReaderContext* reader, APL_CardType cardType)
    : APL_SmartCard(reader), m_cardType(cardType) {
    // The result is dropped: the call is made for its exception, which ends the construction when
    // there is no framework.
    CAppLayer::instance().getCryptoFwk();
}

APL_EIDCard::~APL_EIDCard() {
    // The card owns the files it made; slots that the fallback never filled are null, which delete
    // ignores.
    for (APL_CardFile_Certificate* file : m_certFiles)
        delete file;
}

const CByteArray& APL_EIDCard::getRawData(APL_RawDataType type) {
    switch (type) {
    case APL_RAWDATA_CARD_INFO:
        return getFileInfo()->getData();
    case APL_RAWDATA_ID:
    case APL_RAWDATA_TRACE:
    case APL_RAWDATA_SOD:
    case APL_RAWDATA_TOKEN_INFO:
    case APL_RAWDATA_PERSO_DATA:
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Card file objects are not supported by this build of the application layer");
        throw CMWException(VELNA_ERR_NOT_SUPPORTED, __FILE__, __LINE__);
    }
    // Reached only by a type that no case names; the known but unsupported ones have thrown a
    // different code above.
    throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
}

APLPublicKey* APL_EIDCard::getRootCAPubKey() {
    if (APLPublicKey* key = m_rootCAPubKey)
        return key;
    CMutexGuard guard(&m_cardMutex);
    // Asked again because another thread may have made the key while this one waited for the
    // mutex.
    if (APLPublicKey* key = m_rootCAPubKey)
        return key;
    CByteArray record;
    {
        // The inner block gives the reader back before the record is checked and the key built.
        APL_ReaderLock lock(*m_reader);
        record = calReader().RootCAPubKey();
    }
    if (m_reader->getCardType() == APL_CARDTYPE_UNKNOWN)
        throw CMWException(VELNA_ERR_CARDTYPE_UNKNOWN, __FILE__, __LINE__);
    // Both fields need 155 + 3 = 158 bytes; a record of 157 is refused before anything is cut out
    // of it.
    if (record.Size() < ROOT_CA_EXPONENT_OFFSET + ROOT_CA_EXPONENT_LENGTH)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    APLPublicKey* key = new APLPublicKey(record.GetBytes(ROOT_CA_MODULUS_OFFSET, ROOT_CA_MODULUS_LENGTH),
                                         record.GetBytes(ROOT_CA_EXPONENT_OFFSET, ROOT_CA_EXPONENT_LENGTH));
    // Stored only once the key is complete, because the first test of this method looks at the
    // member without the mutex.
    m_rootCAPubKey = key;
    return key;
}

// The member pointer selects the card-layer call, so one body serves both texts. An empty string
// means "not read yet", so a card that answers with an empty text is asked again on each call. The
// returned pointer belongs to the kept string, which is not changed once it holds text, and must
// not be used after the card object is gone.
const char* APL_EIDCard::keptText(std::string& text, std::string (CReader::*read)()) {
    CMutexGuard guard(&m_cardMutex);
    if (text.empty()) {
        APL_ReaderLock lock(*m_reader);
        text = (calReader().*read)();
    }
    return text.c_str();
}

const char* APL_EIDCard::getSerialNumber() { return keptText(m_serialNumber, &CReader::GetSerialNr); }

const char* APL_EIDCard::getTokenLabel() { return keptText(m_tokenLabel, &CReader::GetCardLabel); }

bool APL_EIDCard::Activate(const char* activationCode, CByteArray& bcdDate, bool blockActivationCode) {
    // Held until the call below has returned, so the whole activation runs under one lock.
    APL_ReaderLock lock(*m_reader);
    return calReader().Activate(activationCode, bcdDate, blockActivationCode);
}

unsigned long APL_EIDCard::getActivateTriesLeft() {
    APL_ReaderLock lock(*m_reader);
    return calReader().getActivateTriesLeft();
}

APL_CardFile_Info* APL_EIDCard::getFileInfo() {
    if (APL_CardFile_Info* file = m_fileInfo)
        return file;
    CMutexGuard guard(&m_cardMutex);
    // The second test, under the mutex, keeps two threads from each making a file object.
    if (m_fileInfo == nullptr)
        m_fileInfo = new APL_CardFile_Info(this, "");
    return m_fileInfo;
}

unsigned long APL_EIDCard::certificateCount() {
    try {
        return APL_SmartCard::certificateCount();
    } catch (CMWException& e) {
        // A busy reader is the caller's error, not a card without certificate list.
        if (e.GetError() == VELNA_ERR_BAD_TRANSACTION)
            throw;
        MWLOG(LEV_WARNING, MOD_APPLAYER, "certificateCount: the card lists no certificates (0x%x), reading its files",
              static_cast<unsigned>(e.GetError()));
    }
    CMutexGuard guard(&m_cardMutex);
    // Tells an earlier fallback's result, zero included, from a count that was never made, so the
    // files are not tried again.
    if (m_certificateCount != UNKNOWN_COUNT)
        return m_certificateCount;
    // Set before the store is made: the store asks for the count while it is built.
    m_certificateCount = 0;
    for (size_t i = 0; i < std::size(CERTIFICATE_FILES); i++) {
        if (m_certFiles[i] != nullptr)
            continue;
        // The object stays in its slot even when its file does not load, and the destructor frees
        // it.
        m_certFiles[i] = new APL_CardFile_Certificate(this, CERTIFICATE_FILES[i].path);
        if (m_certFiles[i]->getStatus(false) != CARDFILESTATUS_OK)
            continue;
        // The running count serves as the certificate's index, so files that do not load leave no
        // gap: if EF09 and EF10 load but EF08 does not, they get 0 and 1.
        getCertificates()->addCert(m_certFiles[i], CERTIFICATE_FILES[i].type, m_certificateCount);
        m_certificateCount++;
    }
    return m_certificateCount;
}

void APL_EIDCard::doSODCheck(bool check) { m_sodCheck = check; }

}  // namespace Velna
