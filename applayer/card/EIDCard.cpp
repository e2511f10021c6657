/*
 * Hands out the card's files, documents, root CA key and identifying texts, creating or reading
 * them on first request and keeping them for later ones. Raw data requests go through the same
 * file objects as the other users, so loaded bytes are shared; the trace file is the exception and
 * is read anew. Where both locks are needed here, the card mutex is taken before the reader lock.
 * Certificates are counted from the card's list or, when that fails, by trying the known
 * certificate files.
 */
#include "applayer/card/EIDCard.h"

#include "applayer/card/AppLayer.h"
#include "applayer/card/CardFile.h"
#include "applayer/certificates/CertifFile.h"
#include "applayer/identity/CardDocuments.h"
#include "applayer/certificates/CertifTypes.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/identity/IdentityDocument.h"
#include "applayer/identity/IdentityFile.h"
#include "applayer/card/NotesFile.h"
#include "applayer/identity/PhotoFile.h"
#include "applayer/identity/SodFile.h"
#include "applayer/card/TokenInfoFile.h"
#include "applayer/card/TraceFile.h"
#include "applayer/card/PublicKey.h"
#include "applayer/card/ReaderContext.h"
#include "cardlayer/Reader.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <iterator>

namespace Velna {

namespace {

// Where the root CA key record holds the modulus and the exponent.
const unsigned long ROOT_CA_MODULUS_OFFSET = 14;
// The modulus fills bytes 14 to 141 of the record, the exponent bytes 155 to 157.
const unsigned long ROOT_CA_MODULUS_LENGTH = 128;
const unsigned long ROOT_CA_EXPONENT_OFFSET = 155;
const unsigned long ROOT_CA_EXPONENT_LENGTH = 3;

// The card's certificate files, in the order in which the count's fallback looks for them.
struct tCertificateFile {
    const char* path;
    APL_CertifType type;
};
// An entry's position is also its index in m_certFiles, and the order decides the index under
// which a certificate enters the store.
const tCertificateFile CERTIFICATE_FILES[] = {
    {"3F005F00EF09", APL_CERTIF_TYPE_AUTHENTICATION},
    {"3F005F00EF08", APL_CERTIF_TYPE_SIGNATURE},
    {"3F005F00EF10", APL_CERTIF_TYPE_CA},
    {"3F005F00EF11", APL_CERTIF_TYPE_ROOT},
};

// A path's position here selects the slot in both m_filePersoData and m_docNotes, so the three
// tables must stay aligned.
const char* const NOTES_PATHS[] = {"3F005F00EF05", "3F005F00EF06", "3F005F00EF07"};

// The object in the slot, made by make under the card mutex when there is none yet (checked
// before and after locking); published only when complete.
template <class T, class tMake>
T* madeOnce(std::atomic<T*>& slot, CMutex& cardMutex, tMake make) {
    // Once the object exists, callers take this path without locking; the atomic load guarantees
    // that they see it fully built.
    if (T* object = slot)
        return object;
    CMutexGuard guard(&cardMutex);
    // Another thread may have filled the slot while this one waited for the mutex. If make throws,
    // the slot stays null and the next request tries again.
    if (slot.load() == nullptr)
        slot = make();
    return slot;
}

template <class T>
void deleteSlot(std::atomic<T*>& slot) {
    // The slot is emptied before the object's destructor runs, so nothing can pick up a pointer to
    // a half-destroyed object. A slot never filled deletes null, which does nothing.
    delete slot.exchange(nullptr);
}

}  // namespace

APL_EIDCard::APL_EIDCard(APL_ReaderContext* reader, APL_CardType cardType)
    : APL_SmartCard(reader), m_cardType(cardType) {
    // Called only for its exception: without a cryptographic framework the card fails here with
    // VELNA_ERR_CHECK, not later when its first file is made.
    CAppLayer::instance().getCryptoFwk();
}

APL_EIDCard::~APL_EIDCard() {
    // Documents first: they read the files.
    delete m_docQV;
    deleteSlot(m_docID);
    deleteSlot(m_docSod);
    deleteSlot(m_docInfo);
    for (auto& notes : m_docNotes)
        deleteSlot(notes);
    deleteSlot(m_fileTrace);
    deleteSlot(m_fileID);
    deleteSlot(m_filePhoto);
    deleteSlot(m_fileSod);
    deleteSlot(m_fileTokenInfo);
    for (auto& notes : m_filePersoData)
        deleteSlot(notes);
    for (APL_CardFile_Certificate* file : m_certFiles)
        delete file;
}

// The reference belongs to the file object, and is to the shared empty array when the file cannot
// show its data. Asking for the trace again reloads that file, so bytes obtained earlier through
// its reference may change.
const CByteArray& APL_EIDCard::getRawData(APL_RawDataType type) {
    switch (type) {
    case APL_RAWDATA_ID:
        return getRawData_Id();
    case APL_RAWDATA_TRACE:
        return getRawData_Trace();
    case APL_RAWDATA_SOD:
        return getRawData_Sod();
    case APL_RAWDATA_CARD_INFO:
        return getRawData_CardInfo();
    case APL_RAWDATA_TOKEN_INFO:
        return getRawData_TokenInfo();
    case APL_RAWDATA_PERSO_DATA:
        // Only the first notes file is served as raw data; the other two are reached through
        // getRawData_PersoData with their paths.
        return getRawData_PersoData(NOTES_PATHS[0]);
    }
    throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
}

APLPublicKey* APL_EIDCard::getRootCAPubKey() {
    if (APLPublicKey* key = m_rootCAPubKey)
        return key;
    CMutexGuard guard(&m_cardMutex);
    // Checked again because another thread may have read the key while this one waited for the
    // mutex.
    if (APLPublicKey* key = m_rootCAPubKey)
        return key;
    CByteArray record;
    {
        // The inner block gives the reader back as soon as the record is read; checking it and
        // building the key need no card access.
        APL_ReaderLock lock(*m_reader);
        record = calReader().RootCAPubKey();
    }
    if (m_reader->getCardType() == APL_CARDTYPE_UNKNOWN)
        throw CMWException(VELNA_ERR_CARDTYPE_UNKNOWN, __FILE__, __LINE__);
    // The exponent ends last, so 155 + 3 = 158 bytes also cover the modulus. A shorter record
    // raises an error and nothing is kept, so the next call reads again.
    if (record.Size() < ROOT_CA_EXPONENT_OFFSET + ROOT_CA_EXPONENT_LENGTH)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    APLPublicKey* key = new APLPublicKey(record.GetBytes(ROOT_CA_MODULUS_OFFSET, ROOT_CA_MODULUS_LENGTH),
                                         record.GetBytes(ROOT_CA_EXPONENT_OFFSET, ROOT_CA_EXPONENT_LENGTH));
    m_rootCAPubKey = key;
    return key;
}

// Reads a text from the card once and keeps it. Since a kept text is not changed again here, the
// returned pointer survives later calls. An empty answer does not count as kept, so the card is
// asked again next time.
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
    APL_ReaderLock lock(*m_reader);
    return calReader().Activate(activationCode, bcdDate, blockActivationCode);
}

unsigned long APL_EIDCard::getActivateTriesLeft() {
    APL_ReaderLock lock(*m_reader);
    return calReader().getActivateTriesLeft();
}

// The record object is made without bytes and the card is never asked for them, so loading it
// gives MAPPING_ERROR and its raw data is empty.
APL_CardFile_Info* APL_EIDCard::getFileInfo() {
    if (APL_CardFile_Info* file = m_fileInfo)
        return file;
    CMutexGuard guard(&m_cardMutex);
    if (m_fileInfo == nullptr)
        m_fileInfo = new APL_CardFile_Info(this, "");
    return m_fileInfo;
}

// Tries the card's own certificate list first and falls back to the files only when that raises an
// error. The fallback also fills the certificate store, so the count and the store's indexes
// agree.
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
    if (m_certificateCount != UNKNOWN_COUNT)
        return m_certificateCount;
    // Set before the store is made: the store asks for the count while it is built.
    m_certificateCount = 0;
    for (size_t i = 0; i < std::size(CERTIFICATE_FILES); i++) {
        if (m_certFiles[i] != nullptr)
            continue;
        // The file object stays in its slot even when it does not load, so the destructor can
        // delete it.
        m_certFiles[i] = new APL_CardFile_Certificate(this, CERTIFICATE_FILES[i].path);
        if (m_certFiles[i]->getStatus(false) != CARDFILESTATUS_OK)
            continue;
        // The running count serves as the index, which leaves no gaps: if only the first and third
        // files load, they get indexes 0 and 1 and the count ends at 2.
        getCertificates()->addCert(m_certFiles[i], CERTIFICATE_FILES[i].type, m_certificateCount);
        m_certificateCount++;
    }
    return m_certificateCount;
}

const CByteArray& APL_EIDCard::getRawData_Id() { return getFileID()->getData(); }
const CByteArray& APL_EIDCard::getRawData_Trace() { return getFileTrace()->getData(); }
const CByteArray& APL_EIDCard::getRawData_Sod() { return getFileSod()->getData(); }
const CByteArray& APL_EIDCard::getRawData_CardInfo() { return getFileInfo()->getData(); }
const CByteArray& APL_EIDCard::getRawData_TokenInfo() { return getFileTokenInfo()->getData(); }
const CByteArray& APL_EIDCard::getRawData_PersoData(const char* csPath) { return getFilePersoData(csPath)->getData(); }

APL_EidFile_ID* APL_EIDCard::getFileID() {
    return madeOnce(m_fileID, m_cardMutex, [this] { return new APL_EidFile_ID(this); });
}

APL_EidFile_Sod* APL_EIDCard::getFileSod() {
    return madeOnce(m_fileSod, m_cardMutex, [this] { return new APL_EidFile_Sod(this); });
}

APL_EidFile_Photo* APL_EIDCard::getFilePhoto() {
    return madeOnce(m_filePhoto, m_cardMutex, [this] { return new APL_EidFile_Photo(this); });
}

APL_EidFile_TokenInfo* APL_EIDCard::getFileTokenInfo() {
    return madeOnce(m_fileTokenInfo, m_cardMutex, [this] { return new APL_EidFile_TokenInfo(this); });
}

APL_EidFile_Trace* APL_EIDCard::getFileTrace() {
    // Tells whether this call made the object. A new one is still unread and loads at its first
    // use, so forcing a reload would read the card twice.
    bool made = false;
    APL_EidFile_Trace* trace = madeOnce(m_fileTrace, m_cardMutex, [this, &made] {
        made = true;
        return new APL_EidFile_Trace(this);
    });
    // One object read anew at each request, so that the texts it handed out stay valid.
    if (!made)
        trace->getStatus(true);
    return trace;
}

// Because getFileTrace reloads a kept trace, an activation done since the last call is noticed. A
// trace that cannot be loaded gives false, just like a card that is not active.
bool APL_EIDCard::isActive() {
    APL_EidFile_Trace* trace = getFileTrace();
    return trace->canShowData() && trace->isActive();
}

namespace {

// The index of a personal-notes path; VELNA_ERR_CHECK for any other text.
size_t notesIndex(const char* csPath) {
    // The comparison is exact, so a null pointer, another spelling or a path in lower case is
    // refused. A returned index is therefore always within the notes tables.
    for (size_t i = 0; i < std::size(NOTES_PATHS); i++)
        if (csPath != nullptr && std::string(csPath) == NOTES_PATHS[i])
            return i;
    MWLOG(LEV_ERROR, MOD_APPLAYER, "Bad file passed to notes file object constructors.");
    throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
}

}  // namespace

APL_EidFile_PersoData* APL_EIDCard::getFilePersoData(const char* csPath) {
    const size_t index = notesIndex(csPath);
    // The object gets the table's own string, which lives as long as the program, so the caller's
    // buffer may go away afterwards.
    return madeOnce(m_filePersoData[index], m_cardMutex,
                    [this, index] { return new APL_EidFile_PersoData(this, NOTES_PATHS[index]); });
}

APL_PersonalNotesEId* APL_EIDCard::getPersonalNotes(const char* csPath) {
    const size_t index = notesIndex(csPath);
    return madeOnce(m_docNotes[index], m_cardMutex,
                    [this, index] { return new APL_PersonalNotesEId(this, NOTES_PATHS[index]); });
}

APL_DocEId* APL_EIDCard::getID() {
    return madeOnce(m_docID, m_cardMutex, [this] { return new APL_DocEId(this); });
}

APL_SodEid* APL_EIDCard::getSod() {
    return madeOnce(m_docSod, m_cardMutex, [this] { return new APL_SodEid(this); });
}

APL_DocVersionInfo* APL_EIDCard::getDocInfo() {
    return madeOnce(m_docInfo, m_cardMutex, [this] { return new APL_DocVersionInfo(this); });
}

// The document depends on the selection, so each call builds a new one and deletes the last. A
// pointer from an earlier call is invalid from then on.
APL_QVXML_Doc* APL_EIDCard::getXmlQVDoc(APL_XmlUserRequestedInfo& selection) {
    CMutexGuard guard(&m_cardMutex);
    delete m_docQV;
    // If the constructor below throws, the member must not still point to the deleted document, or
    // the next call or the destructor would delete it twice.
    m_docQV = nullptr;
    m_docQV = new APL_QVXML_Doc(this, selection);
    return m_docQV;
}

void APL_EIDCard::doSODCheck(bool check) {
    // Stored before the existing files are visited, so that a file made meanwhile starts from the
    // new choice.
    m_sodCheck = check;
    // Every checked file follows the caller's choice; files made later take it at construction.
    getFileSod()->doSODCheck(check);
    // The slot is read directly because getFileID would create the file just to set its flag.
    if (APL_EidFile_ID* file = m_fileID)
        file->doSODCheck(check);
    if (APL_EidFile_Photo* file = m_filePhoto)
        file->doSODCheck(check);
}

}  // namespace Velna
